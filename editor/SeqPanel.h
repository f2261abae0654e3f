#pragma once

#include "SeqClass.h"
#include "controls/ControlListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class NuvrelAudioProcessor;
class VekBut;
class VekCont;

// The change codes of the sequencer page, read by MainComp from changeCode
// (changeValue matters for 501 only).
enum SeqPanelCommand : int
{
    seqNormalViewBack = 500,   // "OK" was pressed; the page is already back in its normal view
    seqEditTrackAsked = 501    // a track asks for the edit view; changeValue = the track 0..3
};

// The sequencer page (MainCompPage 98): the four tracks, the sequencer's
// program parameters (tempo, clock divide, trigger, on/off and the four track
// destinations 107..110) and the buttons "PROGRAM", four "Edit", "Draw Mode"
// and "OK". Two views: the normal view with the four tracks one above the
// other, and the track edit view with one track large and the other three as
// thumbnails. Edits go straight to the processor; the page mirrors values only
// when MainComp calls loadValues / setControlValue / the tracks' setStepValue.
class SeqPanel : public juce::Component,
                 public SeqClassListener,
                 public vekbutChangeListener,
                 public juce::ChangeBroadcaster
{
public:
    static constexpr int numTracks = 4;
    static constexpr int numControls = 8;

    // Slots of `controls`.
    enum ControlSlot : int
    {
        seq1DestinationSlot = 0,   // 107; tracks 2..4 follow in slots 1..3 (108..110)
        tempoSlot = 4,             // 101
        clockDivideSlot = 5,       // 102
        triggerSlot = 6,           // 105
        sequencerOnSlot = 7        // 106
    };

    // Draw-mode menu item ids.
    enum DrawModeMenuItem : int
    {
        slidersItem = 1,
        penItem = 2,
        quantizeItem = 3
    };

    explicit SeqPanel (NuvrelAudioProcessor* processor);
    ~SeqPanel() override;

    // Lays the page out at the interface scale for the view in force.
    void setScale (float s);

    void showNormalView();
    void showTrackEditView (int track);

    // Reloads every control and track from the edit buffer (editBufferChanged).
    void loadValues();

    // Shows value v of the given control's parameter; for 101, 102, 105, 106
    // and 107..110 the page's own control of that parameter follows (and for a
    // destination, the track's note-name labelling).
    void setControlValue (VekCont* control, int value);

    // The page's control of a parameter (101, 102, 105, 106, 107..110), or null.
    VekCont* getControlFor (int paramIndex) const noexcept;

    // Shows the draw-mode and quantize menu on "Draw Mode" (without blocking);
    // the choice is applied by applyDrawModeChoice.
    void showDrawModeMenu();
    juce::PopupMenu buildDrawModeMenu() const;
    void applyDrawModeChoice (int itemId);   // 0: dismissed, nothing changes

    void seqClassEvent (int code, int track) override;
    void vekButChanged (VekBut* source) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    NuvrelAudioProcessor* processor = nullptr;
    int changeCode = 0, changeValue = 0;
    bool editMode = false;                  // the track edit view is shown
    juce::Image leftRail, rightRail;

    std::unique_ptr<VekBut> programButton;  // "PROGRAM", id 97; MainComp listens to it
    std::array<std::unique_ptr<SeqClass>, numTracks> tracks;
    std::array<std::unique_ptr<VekBut>, numTracks> editButtons;
    std::unique_ptr<VekBut> okButton;
    std::unique_ptr<VekBut> drawModeButton;
    std::array<std::unique_ptr<VekCont>, numControls> controls;

    float scale = 1.0f;
    int editedTrack = 0;

private:
    void buildControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};
