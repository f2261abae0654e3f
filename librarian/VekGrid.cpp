/*
 * Shows the programs held in the synth bank mirrors of a MidiCntrState as a scrolling grid of
 * rows, each with a bank-and-slot label, the program's name and its category name. setView builds
 * two parallel lists holding the slot and bank of each row: either every slot of one bank, or
 * every slot across banks A to C whose category byte matches. Every other method reads rows
 * through these lists. The scroll state (scrollValue, firstVisibleRow, lastScrollRequest,
 * scrollRatio) goes through RowScroller helpers and is shared by selection, wheel, drag and paint.
 * A click on a row stores the row, slot and bank, sets lastEvent and sends a change message; a
 * right click then sends a second one naming a menu.
 */
#include "VekGrid.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "core/MidiCntrState.h"
#include "core/ParDes.h"
#include "librarian/RowScroller.h"

namespace
{
    constexpr int numSynthBanks = 3;

    // The row band, the texts and the frame of the scroll strip.
    const juce::Colour separatorColour { 0xff555555 };
    const juce::Colour trackColour { 0xff1f2224 };
    const juce::Colour trackEdgeColour { 0x55808040 };

    // A default juce::Colour has ARGB 0, so a colour left at its default paints no band;
    // applyOwnerSettings leaves rowColour that way.
    bool isSet (juce::Colour c) noexcept { return c.getARGB() != 0; }

    // The texts sit this far in from each column's left edge.
    constexpr int textIndent = 6;
}

//==============================================================================
VekGrid::VekGrid (MidiCntrState& s)
    : state (&s),
      backgroundImage (getSkinImage ("bank_grid_panel.png")),
      thumbImage (getSkinImage ("bank_grid_thumb.png"))
{
    setWantsKeyboardFocus (true);
    // Not opaque: the panel image is drawn at partial opacity and rows beyond the view are left
    // unfilled.
    setOpaque (false);
}

VekGrid::~VekGrid() = default;

void VekGrid::applyOwnerSettings()
{
    setColumnWidths ({ 50, 140, 100, 0 });
    rowHeight = 26;
    fontHeight = 15;
    // Must come after setColumnWidths, which sets the count to the number of widths (4). With 2,
    // reportRightClick tests only the number and name columns.
    hitColumnCount = 2;
    rowColour = juce::Colour();
    selectedRowColour = juce::Colour (0x22038fbe);
    numberColour = juce::Colour (0xff00bbbb);
    nameColour = juce::Colour (0xff80ffff);
    categoryColour = juce::Colour (0xffcccccc);
    selectedNumberColour = juce::Colour (0xff00cccc);
    selectedNameColour = juce::Colour (0xff80ffff);
    selectedCategoryColour = juce::Colour (0xffbbbbbb);
    scrollBarWidth = 32;
}

void VekGrid::setColumnWidths (const juce::Array<int>& widths)
{
    // The row lists are kept; only the hit count, the selection and the scroll are reset.
    columnWidths = widths;
    hitColumnCount = widths.size();
    selectedRow = -1;
    firstVisibleRow = 0;
    scrollValue = 0;
}

//==============================================================================
void VekGrid::setView (int mode, int value)
{
    viewMode = mode;
    viewValue = value;
    selectedRow = -1;
    firstVisibleRow = 0;
    scrollValue = 0;
    // clearQuick keeps the arrays' storage for the refill below.
    slotList.clearQuick();
    bankList.clearQuick();

    if (mode == 0)
    {
        // Only banks A, B and C have mirrors: any other bank is an empty view.
        if (state->getSynthBank (value) != nullptr)
        {
            for (int slot = 0; slot < programsPerBank; ++slot)
            {
                slotList.add (slot);
                bankList.add (value);
            }
        }
    }
    else if (mode == 1)
    {
        for (int bank = 0; bank < numSynthBanks; ++bank)
        {
            const auto* mirror = state->getSynthBank (bank);

            if (mirror == nullptr)
                continue;

            for (int slot = 0; slot < programsPerBank; ++slot)
            {
                // Mode 1: value is a category. Banks without a mirror are skipped, and rows run
                // bank by bank in slot order.
                if ((int) mirror->getByte (slot * programRecordSize + programCategoryOffset) == value)
                {
                    slotList.add (slot);
                    bankList.add (bank);
                }
            }
        }
    }

    // A mode other than 0 or 1 leaves both lists empty, so rowCount is 0 and no row is drawn or
    // hit.
    rowCount = slotList.size();
    repaint();
}

void VekGrid::showBank (int bank)
{
    // For a mirrored bank, the program at the state's current slot is selected before the view is
    // rebuilt; otherwise only the empty view is built.
    if (state->getSynthBank (bank) != nullptr)
    {
        viewMode = 0;
        viewValue = bank;
        state->selectProgram (bank, state->currentSlot, true, true);
    }

    setView (0, bank);
}

void VekGrid::selectRow (int row)
{
    // A negative row clears the selection and leaves the scroll where it was.
    selectedRow = row;

    // The thumb follows, so the next wheel step moves on from this row.
    if (row >= 0)
    {
        firstVisibleRow = RowScroller::clampFirstRow (row, rowCount, getMaxFirstRow());
        scrollValue = firstVisibleRow;
    }
}

void VekGrid::setScrollValue (int value)
{
    // takeScrollRequest updates scrollValue, lastScrollRequest and firstVisibleRow and returns
    // whether the request was taken; only then is the grid repainted.
    if (RowScroller::takeScrollRequest (value, rowCount, getMaxFirstRow(), scrollValue, lastScrollRequest, firstVisibleRow))
        repaint();
}

//==============================================================================
int VekGrid::getVisibleRows() const noexcept
{
    return RowScroller::visibleRows (gridHeight, rowHeight);
}

int VekGrid::getMaxFirstRow() const noexcept
{
    return RowScroller::maxFirstRow (rowCount, getVisibleRows());
}

int VekGrid::columnWidth (int column) const noexcept
{
    return juce::isPositiveAndBelow (column, columnWidths.size()) ? columnWidths.getUnchecked (column) : 0;
}

int VekGrid::getRowsWidth() const noexcept
{
    // The 4 is the gap after the number column; with the owner's widths, 50 + 4 + 140 + 100 = 294.
    return columnWidth (0) + 4 + columnWidth (1) + columnWidth (2);
}

int VekGrid::getSlotOfRow (int row) const noexcept
{
    // A row outside the list reads as slot 0, and getBankOfRow likewise gives bank 0, so such a
    // row shows bank A's first program.
    return juce::isPositiveAndBelow (row, slotList.size()) ? slotList.getUnchecked (row) : 0;
}

int VekGrid::getBankOfRow (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, bankList.size()) ? bankList.getUnchecked (row) : 0;
}

juce::String VekGrid::getRowLabel (int row) const
{
    // Banks 0..2 become A..C and slots count from 1 in three digits: bank 1, slot 4 gives "B:005".
    return juce::String::charToString ((juce::juce_wchar) ('A' + getBankOfRow (row))) + ":"
         + juce::String (getSlotOfRow (row) + 1).paddedLeft ('0', 3);
}

juce::String VekGrid::getRowName (int row) const
{
    const auto* mirror = state->getSynthBank (getBankOfRow (row));
    return mirror != nullptr ? mirror->getProgramName (getSlotOfRow (row)) : juce::String();
}

juce::String VekGrid::getRowCategoryName (int row) const
{
    const auto* mirror = state->getSynthBank (getBankOfRow (row));
    // Without a mirror the category is 0, and the name is whatever ParDes gives for 0.
    const int category = mirror != nullptr
                       ? (int) mirror->getByte (getSlotOfRow (row) * programRecordSize + programCategoryOffset)
                       : 0;
    return ParDes::getCategoryName (category);
}

int VekGrid::rowAt (int x, int y) const noexcept
{
    // Only x strictly inside the row area counts, so x = 0 and the scroll strip both miss. With
    // rowHeight 26, y = 60 is shown row 2; a shown row past the visible rows or past the last row
    // gives -1.
    if (x <= 0 || x >= gridWidth - scrollBarWidth || y < 0 || rowHeight <= 0)
        return -1;

    const int shownRow = y / rowHeight;

    if (shownRow >= getVisibleRows())
        return -1;

    const int row = firstVisibleRow + shownRow;
    return juce::isPositiveAndBelow (row, rowCount) ? row : -1;
}

//==============================================================================
void VekGrid::mouseDown (const juce::MouseEvent& e)
{
    // Both flags are cleared first so that a drag acts only on what this press hit.
    rowDragging = false;
    thumbDragging = false;

    if (isShowing())
        grabKeyboardFocus();

    const int x = e.x;
    const int y = e.y;

    if (x <= 0 || x >= gridWidth - scrollBarWidth)
    {
        // A press on the strip starts a thumb drag; x exactly at gridWidth - scrollBarWidth, or at
        // or left of 0, starts no drag.
        thumbDragging = x > gridWidth - scrollBarWidth;
        return;
    }

    rowDragging = true;

    // Only a row the user can see is selected or acted on: a click below the
    // last row, or in an empty view, selects nothing and opens no menu.
    const int row = rowAt (x, y);

    if (row < 0)
    {
        repaint();
        return;
    }

    selectedRow = row;
    selectedProgram = getSlotOfRow (row);
    selectedBank = getBankOfRow (row);
    lastEvent = gridRowSelected;
    sendChangeMessage();
    repaint();

    if (e.mods.isRightButtonDown())
        reportRightClick (x);
}

void VekGrid::reportRightClick (int x)
{
    // Column starts at hitColumnCount, its value when no tested column holds x strictly inside it,
    // so a click exactly on an edge falls through. With the owner's settings, x = 100 is column 1
    // and opens the program menu, while x = 50 or x = 250 gives 2 and opens the category menu.
    int column = hitColumnCount;

    for (int i = 0, left = 0; i < hitColumnCount; ++i)
    {
        const int width = columnWidth (i);

        if (left < x && x < left + width)
        {
            column = i;
            break;
        }

        left += width;
    }

    lastEvent = column == 2 ? gridCategoryMenu : gridProgramMenu;
    sendChangeMessage();
}

void VekGrid::mouseDrag (const juce::MouseEvent& e)
{
    const int visibleRows = getVisibleRows();

    if (thumbDragging)
    {
        // The grid's thumb is held by its bottom edge.
        const auto drag = RowScroller::dragThumb (e.y, thumbLength, rowCount, visibleRows, rowHeight, thumbLength);

        // A track of zero or less leaves the thumb no room to move, so the drag is ignored.
        if (drag.track <= 0)
            return;

        // paintScrollBar reads scrollRatio for the thumb. Example: position 100 on a 200-pixel
        // track, with 128 rows and 10 visible, asks for row 100 * 118 / 200 = 59.
        scrollRatio = drag.rowsPerPixel;

        // Whole-number arithmetic: the end of the track reaches the last row
        // exactly, where the float ratio can fall a hair short of it.
        setScrollValue (drag.position * (rowCount - visibleRows) / drag.track);
    }
    else if (rowDragging)
    {
        // A row drag scrolls only while edgeStep reports the pointer at an edge. It moves
        // firstVisibleRow directly, so scrollValue and the thumb stay put.
        const int step = RowScroller::edgeStep (e.y, gridHeight);
        if (step == 0)
            return;

        firstVisibleRow = RowScroller::firstRowAfterEdgeStep (firstVisibleRow, step, rowCount, getMaxFirstRow());
        repaint();
    }
}

void VekGrid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel events above the grid's top are ignored, and a zero step does nothing.
    if (e.y < 0)
        return;

    if (const int step = RowScroller::wheelStep (wheel))
        setScrollValue (scrollValue + step);
}

void VekGrid::resized()
{
    gridWidth = getWidth();
    gridHeight = getHeight();
}

//==============================================================================
void VekGrid::paint (juce::Graphics& g)
{
    // The panel stops 15 pixels short of the scroll strip.
    const int panelWidth = gridWidth - scrollBarWidth - 15;

    auto drawPanel = [&]
    {
        if (backgroundImage.isValid() && panelWidth > 0 && gridHeight > 0)
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
            g.drawImage (backgroundImage, 0, 0, panelWidth, gridHeight,
                         0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
        }
    };

    // The panel is drawn under the rows and the bar, and again over them, each time at the 0x40
    // opacity set in drawPanel.
    drawPanel();
    paintRows (g);
    paintScrollBar (g);
    drawPanel();
}

void VekGrid::paintRows (juce::Graphics& g)
{
    const auto plain = arialFont ((float) fontHeight);
    const auto bold = arialFont ((float) fontHeight, juce::Font::bold);
    const int rowsWidth = getRowsWidth();
    const int nameX = columnWidth (0) + textIndent;
    const int categoryX = columnWidth (0) + columnWidth (1) + textIndent;
    // At most the rows that fit are drawn; near the end of a scrolled view, rows past rowCount are
    // skipped.
    const int shown = juce::jmin (rowCount, getVisibleRows());

    g.setFont (plain);

    for (int i = 0; i < shown; ++i)
    {
        const int y = i * rowHeight;
        const int row = firstVisibleRow + i;

        if (! juce::isPositiveAndBelow (row, rowCount))
            continue;

        g.setColour (separatorColour);
        g.drawRect (0, y, rowsWidth, 1);

        const bool selected = row == selectedRow;

        if (selected)
        {
            // Only the selected row is bold; the font goes back to plain after it so the later
            // rows are drawn plain.
            g.setFont (bold);
            if (isSet (selectedRowColour))
            {
                g.setColour (selectedRowColour);
                // The selected band reaches 3 pixels into the next row, while an ordinary band
                // stops 1 pixel short of its own bottom.
                g.fillRect (0, y, rowsWidth, rowHeight + 3);
            }
        }
        else if (isSet (rowColour))
        {
            g.setColour (rowColour);
            g.fillRect (0, y, rowsWidth, rowHeight - 1);
        }

        // With the owner's font of 15, the baseline lies 19 pixels below the top of a 26-pixel
        // row.
        const int baseline = y + fontHeight + 4;

        g.setColour (selected ? selectedNumberColour : numberColour);
        g.drawSingleLineText (getRowLabel (row), 7, baseline);
        g.setColour (selected ? selectedNameColour : nameColour);
        g.drawSingleLineText (getRowName (row), nameX, baseline);
        g.setColour (selected ? selectedCategoryColour : categoryColour);
        g.drawSingleLineText (getRowCategoryName (row), categoryX, baseline);

        if (selected)
            g.setFont (plain);
    }
}

void VekGrid::paintScrollBar (juce::Graphics& g)
{
    const int visibleRows = getVisibleRows();
    const int sx = gridWidth - scrollBarWidth;
    const int trackHeight = rowHeight * visibleRows;
    // Recomputed on every paint; mouseDrag also sets it while the thumb is held.
    scrollRatio = RowScroller::rowsPerPixel (rowCount, visibleRows, gridHeight, thumbLength);

    const juce::Rectangle<float> track ((float) sx, 0.0f, (float) (scrollBarWidth - 2), (float) trackHeight);

    // With the owner's default rowColour this fill is transparent, and when every row fits nothing
    // more is drawn.
    g.setColour (rowColour);
    g.fillRect (track);

    if (rowCount <= visibleRows || scrollRatio <= 0.0f)
        return;

    g.setColour (trackColour);
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (trackEdgeColour);
    g.drawRoundedRectangle (track, 2.0f, 1.0f);

    if (thumbImage.isValid())
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
        // The thumb's top follows scrollValue, not firstVisibleRow, so an edge drag of rows leaves
        // the thumb in place.
        g.drawImage (thumbImage, sx + scrollBarWidth / 18, RowScroller::thumbTop (scrollValue, scrollRatio),
                     scrollBarWidth - 2, thumbLength + 2,
                     0, 0, thumbImage.getWidth(), thumbImage.getHeight());
    }
}
