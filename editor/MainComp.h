#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

#include "controls/ControlListeners.h"
#include "core/FileMan.h"
#include "core/MenuHelper.h"
#include "core/MidiCntrState.h"
#include "core/ModelEvent.h"

class NuvrelAudioProcessor;
class AppBar;
class VekBut;
class WinMovCan;
class ProgBar;
class MsgCont;
class DSI_Program;
class EditorPanel;
class FlashPanel;
class SeqPanel;
class KeyBrd;
class MIDI_Setup;
class MIDI_scan;
class AboutPanel;
class BankComp;
class WriteSnd;
class Lib_Manager_Win;

// The two pages of the editor; also the ids of the page buttons.
enum MainCompPage : int
{
    programPage = 97,
    sequencerPage = 98
};

// The codes of the panel switch (showPanel).
enum MainCompPanelCode : int
{
    panelWriteDialog = 100,
    panelAbout = 102,
    panelBankPage = 103,
    panelMidiSetup = 104
};

// The root component of the editor: builds, owns and lays out every page, is
// the only GUI listener of the engine and routes every button, menu and change
// message of its children. Message thread only, except midiStateChanged and
// commandPosted, which any thread may call.
class MainComp : public juce::Component,
                 public vekbutListener,
                 public vekbutChangeListener,
                 public stateListener,
                 public juce::ChangeListener,
                 public MidiCntrStateListener,
                 public winToolListener,
                 public juce::AsyncUpdater
{
public:
    explicit MainComp (NuvrelAudioProcessor* processor);
    ~MainComp() override;

    //==============================================================================
    // juce::Component
    void resized() override;
    void childrenChanged() override;

    // vekbutListener: the top bar's buttons (TopBarButtonId), the page
    // buttons' ids and the message box's OK / CANCEL.
    void buttonPressed (int id) override;

    // vekbutChangeListener: page buttons, the bank page's OK, the progress
    // bar's CANCEL and the write dialog's WRITE and CANCEL.
    void vekButChanged (VekBut* source) override;

    // stateListener and MidiCntrStateListener: any thread; only trigger the drain.
    void commandPosted() override;
    void midiStateChanged (MidiCntrState*) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void winToolClicked (WinMovCan* source, int toolCode) override;

    // The drain: deletes closed panels, then applies every queued event.
    void handleAsyncUpdate() override;

    //==============================================================================
    // Shell.
    void layoutChildren();
    void handleModelEvent (ModelEvent event);
    void refreshAllViews();
    void showMessageBox (const juce::String& text);
    void closeMessageBox();
    void showFlashSection (int editorSectionCode);
    void closeFlashSection();

    // The LCD's category menu: a category of 0 or more goes to the synth as
    // program parameter 117; the LCD then shows the edit buffer's category.
    void applyCategoryChoice (int category);

    // The editor's top layer, kept in front of every panel whatever was raised
    // since: the overlays and JUCE's own file dialogs (when the system has none)
    // open in it. It takes no clicks itself, only its children do.
    juce::Component* getDialogLayer() const noexcept { return dialogLayer.get(); }

    // Top edge of the keyboard strip (the bottom of the pages above it).
    int getKeyboardTop() const;
    MidiCntrState& getState() const noexcept;

    //==============================================================================
    // Panels and dialogs.
    void showPanel (int code, bool open, int period = 0);
    void showWriteDialog (bool open);
    void showMidiSetup (bool open);
    void applyMidiSetupChange (int code, int value);
    void showMidiScan (bool open);
    void showAboutPanel (bool open, int period);
    void openLibraryWindow();

    // Whether window is this editor's library window (not another instance's).
    bool isOwnLibraryWindow (const juce::Component& window) const noexcept;

    void handleSequencerPageEvent (int code, int value);

    // The write dialog's WRITE: the edit buffer, with the dialog's name and
    // category, goes to the chosen slot of the bank mirror and to the synth.
    void writeFromDialog();

    // Takes a closed panel out of the editor at once (hidden, no longer a
    // child or listened to) and deletes it on the next turn of the message
    // loop: it may be the panel whose own button is being handled.
    template <typename PanelType>
    void retirePanel (std::unique_ptr<PanelType>& panel)
    {
        if (panel != nullptr)
            retireComponent (std::unique_ptr<juce::Component> (panel.release()));
    }

    //==============================================================================
    // Menus and commands
    // (this section belongs to the menus and commands code)

    // Receives every menu, with where it would be shown, instead of the screen
    // when set (tests).
    using MenuPresenter = std::function<void (juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    MenuPresenter menuPresenter;
    void presentMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult);

    void showEditMenu();
    void showFileMenu();
    void showSendMenu();
    void showChannelMenu();
    void showProgramListMenu();
    void showProgramMenu (int bank, int slot);
    void showTransferMenu();
    void showPresetBankMenu();
    void showBankFileMenu();
    void endTransfer();

    // Each menu as data (items, ids, ticks); the show functions display them.
    juce::PopupMenu buildEditMenu() const;
    juce::PopupMenu buildFileMenu() const;
    juce::PopupMenu buildSendMenu() const;
    juce::PopupMenu buildChannelMenu() const;
    juce::PopupMenu buildProgramListMenu() const;
    juce::PopupMenu buildProgramMenu (int bank, int slot) const;
    juce::PopupMenu buildTransferMenu() const;
    juce::PopupMenu buildPresetBankMenu() const;
    juce::PopupMenu buildBankFileMenu() const;

    // What a chosen item id does; 0 (nothing chosen) does nothing. Items that
    // need a file open their dialog and end in the file functions below.
    void applyEditMenu (int id);
    void applyFileMenu (int id);
    void applySendMenu (int id);
    void applyChannelMenu (int id);
    void applyProgramListMenu (int id);
    void applyProgramMenu (int bank, int slot, int id);
    void applyTransferMenu (int id);
    void applyPresetBankMenu (int id);
    void applyBankFileMenu (int id);

    // Commands.
    void postEditBufferReplaced();
    void copyProgram();                                          // the edit buffer
    void copyProgram (const juce::Array<juce::uint8>& program);  // any 256-byte program
    void pasteProgram (bool toBank, int bank, int slot);
    void sendEditBufferToSynth();
    void startTransfer (int mode, int bank);
    void loadBankFileInto (int bank);                            // dialog, then the File overload
    void refreshBankGrid();

    // Files, called with the chosen file; false when nothing was loaded or written.
    bool loadProgramFileIntoEditBuffer (const juce::File& file);
    bool loadProgramFileIntoSlot (int bank, int slot, const juce::File& file);
    bool loadBankFileInto (int bank, const juce::File& file);
    bool saveEditBufferFile (const juce::File& file);
    bool saveSlotProgramFile (int bank, int slot, const juce::File& file);
    bool saveBankFile (int bank, const juce::File& file);

    // Transmitting banks: one ProgramDump per tick of transmitTimer.
    static constexpr int transferTransmitBank = 100;
    static constexpr int transferTransmitAllBanks = 107;

    // A 300-byte dump takes 96 ms on the MIDI wire; the margin leaves the
    // synth time to store each program before the next arrives.
    static constexpr int defaultTransmitIntervalMs = 150;
    int transmitIntervalMs = defaultTransmitIntervalMs;

    // Sends the next program of the running transmit and moves the bar; after
    // the last one the next call ends the transfer. False once nothing is left.
    bool transmitNextProgram();

    struct TickTimer final : public juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { if (onTick != nullptr) onTick(); }
    };

    TickTimer transmitTimer;
    int transmitBank = 0, transmitSlot = 0, transmitLastBank = -1;

    // A receive is paced by the synth's answers: each program dump (96 ms on
    // the MIDI wire) is answered by the request for the next. When none has
    // come for this long the synth is off or its cable is out: the receive
    // ends and says how many programs arrived.
    static constexpr int receiveTimeoutMs = 3000;
    static constexpr int receiveWatchIntervalMs = 250;

    // The clock the receive timeout is measured on, in milliseconds.
    std::function<double()> receiveClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // Applies the events already queued, then ends the running receive when
    // its last answer is older than the timeout; true when it ended it.
    // receiveWatch calls it while a receive runs.
    bool endStalledReceive();

    TickTimer receiveWatch;
    double lastAnswerMs = 0.0;
    int programsReceived = 0, programsExpected = 0;

    // Every transfer to or from the synth starts only with an open MIDI
    // output; without one the user is told so here, and false is returned.
    bool outputOpenOrSay();

    // End of menus and commands
    //==============================================================================

    NuvrelAudioProcessor* processor = nullptr;

    std::unique_ptr<juce::Component> dialogLayer;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<EditorPanel> editorPanel;
    std::unique_ptr<SeqPanel> seqPanel;
    std::unique_ptr<FlashPanel> flashPanel;
    std::unique_ptr<KeyBrd> keyboard;
    std::unique_ptr<BankComp> bankPage;
    bool bankPageShown = false;

    std::unique_ptr<MIDI_Setup> midiSetup;
    bool midiPageShown = false;
    std::unique_ptr<MIDI_scan> midiScan;
    std::unique_ptr<AboutPanel> aboutPanel;
    bool aboutShown = false;
    std::unique_ptr<WriteSnd> writeDialog;
    bool writeDialogShown = false;
    std::unique_ptr<ProgBar> progressBar;
    std::unique_ptr<MsgCont> messageBox;
    bool messageBoxShown = false;
    std::unique_ptr<DSI_Program> clipboard;
    bool clipboardFilled = false;
    std::unique_ptr<Lib_Manager_Win> libraryWindow;

    FileMan fileMan;
    int page = programPage;

private:
    void createComponents();
    void releaseChildren();
    void retireComponent (std::unique_ptr<juce::Component> panel);
    void closeMidiSetupPage();
    void applyParameterEvent (int index, int value);
    void updateProgress (int bank, int slot);
    void setStatusText (const juce::String& text);
    static void bringToFront (juce::Component& c);
    void showOverlay (juce::Component& overlay);

    juce::OwnedArray<juce::Component> retiredPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
