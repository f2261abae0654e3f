#pragma once

// The scrolling list of the plug-in's own preset bank: the 128 programs of the
// processor's "Program Bank" that the host sees as its program list. Each row
// shows the preset number, its name and its category on a rounded pill; the
// selected row is highlighted. It scrolls by wheel, by dragging its thumb, by
// dragging past its edges and by holding the mouse on the scroll strip above
// or below the thumb (one row at once, then one every 200 ms until release).
// The PRESET BANK page creates and configures it and hears its clicks through
// PlugFileListener. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "controls/ControlListeners.h"
#include "core/FileMan.h"

class NuvrelAudioProcessor;
class Bank_Program;

// What the list reports to the page, synchronously from its mouse handlers,
// last listener first.
class PlugFileListener
{
public:
    virtual ~PlugFileListener() = default;

    // code plugFileRowSelected: a click selected a row (a right-click reports
    // it first, then plugFileCategoryClick or plugFileOtherClick); value is 0.
    virtual void plugFileEvent (int code, int value) = 0;

    // A double click (the press of its second click already selected the row).
    virtual void plugFileDoubleClicked() = 0;
};

enum PlugFileEventCode : int
{
    plugFileRowSelected = 65,
    plugFileCategoryClick = 88,   // right-click in the category column
    plugFileOtherClick = 90       // right-click anywhere else
};

class Plugin_File : public juce::Component,
                    public juce::Timer
{
public:
    // name: kept, not used (the page passes an empty one).
    Plugin_File (NuvrelAudioProcessor* processor, const juce::String& name);
    ~Plugin_File() override;

    //==============================================================================
    // Listeners: adding ignores one already present.
    void addListener (PlugFileListener* listener);
    void removeListener (PlugFileListener* listener);

    // plugFileEvent (code, 0) to every listener, last first.
    void notifyListeners (int code);

    //==============================================================================
    // Copies the widths (every one is hit-tested), clears the selection,
    // scrolls to the top and lists presets 0..127 in order.
    void setColumnWidths (const juce::Array<int>& widths);

    // Selects a row and brings it to the top as far as the list allows, the
    // thumb following. No listener is told. Ignored for a row outside the list
    // or the row already selected.
    void selectRow (int row);

    // Scrolls so that `value` is the first row, clamped to the list. A request
    // equal to the previous one does nothing.
    void setScrollValue (int value);

    // Whole rows that fit, the last first row that still fills the list (never
    // below 0), and whether the list is longer than what fits (the scroll
    // strip is then drawn and answers the mouse).
    int getVisibleRows() const noexcept;
    int getMaxFirstRow() const noexcept;
    bool isScrollable() const noexcept;

    // The preset under a point of the row area, or -1.
    int rowAt (int y) const noexcept;

    //==============================================================================
    // Presets 0 .. n - 1 := programs 0 .. n - 1 of the source, n being count
    // but at most 128 (bytes past the source's data read as 0). The other
    // presets keep their programs; the preset bank stays 128 programs.
    void copyPrograms (const Bank_Program& source, int count);

    // The program dumps of a program-bank file (*.m_b, *.syx) into presets
    // 0 .. n - 1 in file order, at most 128. Loaded when at least one dump was
    // found; nothing changes otherwise. The message is set when the user must
    // be told why nothing was read. presetsReplaced (when given) gets n.
    FileLoadResult loadBankFile (const juce::File& file, int* presetsReplaced = nullptr);

    // The program-bank open dialog, then loadBankFile. onDone gets the result
    // (a failed one when the dialog was cancelled) and the number of presets
    // replaced; it is not called once the list is gone.
    void chooseAndLoadBankFile (std::function<void (FileLoadResult, int presetsReplaced)> onDone);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int repeatIntervalMs = 200;

    //==============================================================================
    // The list's state and look; the page sets the look once after creating it.
    NuvrelAudioProcessor* processor = nullptr;
    juce::Colour backgroundColour { 0xff373535 };
    int rowHeight = 34;
    int rowCount = 0;
    int selectedRow = -1;
    int hitColumnCount = 0;
    juce::Array<int> presetIndexList;    // the preset of each row
    int selectedPreset = -1;             // the preset of the selected row
    int firstVisibleRow = 0;
    int rowWidth = 242;                  // width of the row area; the scroll strip stands right of it
    int scrollValue = 0;
    int autoScrollDirection = 0;         // while the strip is held: 0 down, 1 up
    int lastClickX = 0, lastClickY = 0;
    int thumbLength = 43;
    int scrollBarWidth = 36;
    juce::Rectangle<int> listBounds;     // written by the page's layout
    int listWidth = 0, listHeight = 0;   // the component's size
    juce::Colour rowColour;              // band under the rows in the scroll strip; 0 = none
    juce::Colour numberColour { 0xffaaaaaa }, nameColour { 0xffcccccc }, categoryColour { 0xffbbbbbb };
    juce::Colour selectedNumberColour { 0xffeeeeee }, selectedNameColour { 0xffffffff }, selectedCategoryColour { 0xffffffff };
    float scrollRatio = 0.0f;            // rows per pixel of thumb travel
    int lastScrollRequest = 0;
    int thumbTop = 0;
    int numberFontHeight = 14, nameFontHeight = 15, categoryFontHeight = 12;
    juce::Array<int> columnWidths;
    bool rowDragging = false, thumbDragging = false;
    juce::Image thumbImage;

private:
    void paintRows (juce::Graphics&);
    void renderRow (juce::Graphics&, int row, bool selected);
    void paintScrollBar (juce::Graphics&);
    void updateThumbTop();
    int columnOfX (int x) const noexcept;
    Bank_Program* presetBank() const noexcept;

    juce::String name;
    ListenerArray<PlugFileListener> listeners;
    std::unique_ptr<FileMan> fileMan;
    juce::Image rowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_File)
};
