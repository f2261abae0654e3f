#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The codes the grid leaves in lastEvent before its change message. The
// message is JUCE's asynchronous, coalescing one: the listener reads lastEvent,
// selectedBank and selectedProgram when it arrives.
enum VekGridEvent : int
{
    gridCategoryMenu = 88,   // right-click in the category column
    gridProgramMenu = 90,    // right-click in another column
    gridRowSelected = 91     // a row was clicked and is now selected
};

// The program grid of the bank page and the write dialog: a scrolling list of
// the slots of one synth bank mirror (view mode 0) or of every slot of the
// three mirrors that carries one category (view mode 1). It reads the mirrors
// straight from MidiCntrState, on the message thread.
class VekGrid : public juce::Component,
                public juce::ChangeListener,
                public juce::ChangeBroadcaster
{
public:
    explicit VekGrid (MidiCntrState& state);
    ~VekGrid() override;

    // The configuration both owners give their grid right after creating it:
    // columns {50, 140, 100, 0}, row height 26, font 15, two hit-tested
    // columns, the row colours and a scroll strip 32 wide.
    void applyOwnerSettings();

    // Copies the widths, hit-tests all of them, clears the selection and
    // scrolls to the top.
    void setColumnWidths (const juce::Array<int>& widths);

    // Shows (or refreshes) a view: mode 0 the 128 slots of bank `value` (an
    // empty grid for a bank without a mirror), mode 1 every slot of banks A, B
    // and C whose category is `value`. Clears the selection, scrolls to the top.
    void setView (int mode, int value);

    // Selects the current slot number in that bank on the synth (bank select
    // and program change, host told) and shows the bank from its first row. A
    // bank other than 0..2 selects nothing and shows an empty grid.
    void showBank (int bank);

    // selectedRow := row; a row of 0 or more is also brought to the top as far
    // as the view allows (the thumb follows). No event, no repaint.
    void selectRow (int row);

    // Scrolls to the first row `value`, clamped to the view.
    void setScrollValue (int value);

    // Derived values: whole rows that fit, the last first row that still fills
    // the grid (never below 0), and the width of the row band.
    int getVisibleRows() const noexcept;
    int getMaxFirstRow() const noexcept;
    int getRowsWidth() const noexcept;

    // Slot and bank of a row; 0 for a row outside the view.
    int getSlotOfRow (int row) const noexcept;
    int getBankOfRow (int row) const noexcept;

    // The texts of a row: "A:001" .. "C:128", the program name and the
    // category name.
    juce::String getRowLabel (int row) const;
    juce::String getRowName (int row) const;
    juce::String getRowCategoryName (int row) const;

    // The row under a point of the grid, or -1 where no row is shown.
    int rowAt (int x, int y) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    MidiCntrState* state = nullptr;
    int gridWidth = 0;
    int gridHeight = 0;
    int selectedRow = -1;
    int rowCount = 0;
    int hitColumnCount = 0;
    int selectedProgram = 0;
    int selectedBank = 0;
    int lastEvent = 0;
    juce::Array<int> slotList;
    juce::Array<int> bankList;
    int viewMode = 0;
    int viewValue = 0;
    int thumbLength = 31;
    int scrollBarWidth = 18;
    juce::Image backgroundImage;
    juce::Image thumbImage;
    juce::Colour rowColour;
    juce::Colour selectedRowColour;
    juce::Colour numberColour { 0xff00bbbb };
    juce::Colour nameColour { 0xff80ffff };
    juce::Colour categoryColour { 0xffcccccc };
    juce::Colour selectedNumberColour { 0xff00cccc };
    juce::Colour selectedNameColour { 0xff80ffff };
    juce::Colour selectedCategoryColour { 0xffbbbbbb };
    int firstVisibleRow = 0;
    int rowHeight = 26;
    float scrollRatio = 0.0f;
    int lastScrollRequest = 0;
    int scrollValue = 0;
    int fontHeight = 15;
    juce::Array<int> columnWidths;
    bool rowDragging = false;
    bool thumbDragging = false;

private:
    int columnWidth (int column) const noexcept;
    void paintRows (juce::Graphics&);
    void paintScrollBar (juce::Graphics&);
    void reportRightClick (int x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekGrid)
};
