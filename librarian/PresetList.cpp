/*
 * Plugin_File shows the plug-in's preset slots as a scrolling list of pills, reading names and
 * categories from the processor's preset bank each time it paints. firstVisibleRow, scrollValue
 * and lastScrollRequest describe the scroll; selectRow, setScrollValue and the row drag keep them
 * together, and updateThumbTop derives the thumb position from them through RowScroller. Presses
 * pick rows or work the scroll strip, and a timer repeats strip steps until the button is
 * released. Events go out to PlugFileListener objects. The class also loads bank files into the
 * preset bank through a staging bank.
 */
#include "librarian/PresetList.h"

#include "controls/SkinImages.h"
#include "core/Bank_Program.h"
#include "core/NuvrelAudioProcessor.h"
#include "core/ParDes.h"
#include "librarian/PillRows.h"
#include "librarian/RowScroller.h"

Plugin_File::Plugin_File (NuvrelAudioProcessor* p, const juce::String& listName)
    : processor (p),
      // The same ribbed thumb as the bank page's grid, so both lists look alike.
      thumbImage (getSkinImage ("bank_grid_thumb.png")),
      name (listName)
{
    setWantsKeyboardFocus (true);
}

Plugin_File::~Plugin_File()
{
    // The timer is stopped first, so a pending repeat cannot call setScrollValue on a
    // half-destroyed list.
    stopTimer();
}

//==============================================================================
void Plugin_File::addListener (PlugFileListener* listener)     { listeners.add (listener); }
void Plugin_File::removeListener (PlugFileListener* listener)  { listeners.remove (listener); }

void Plugin_File::notifyListeners (int code)
{
    // Every listener gets the same code, with 0 as the second argument.
    listeners.call (this, [code] (PlugFileListener& l) { l.plugFileEvent (code, 0); });
}

//==============================================================================
void Plugin_File::setColumnWidths (const juce::Array<int>& widths)
{
    // New column widths reset the selection and the scroll to the top, and rebuild presetIndexList
    // as the identity map, so row i shows preset i.
    selectedRow = -1;
    selectedPreset = -1;
    firstVisibleRow = 0;
    scrollValue = 0;
    lastScrollRequest = 0;
    hitColumnCount = widths.size();
    columnWidths = widths;

    presetIndexList.clearQuick();
    for (int i = 0; i < programsPerBank; ++i)
        presetIndexList.add (i);

    rowCount = presetIndexList.size();
    updateThumbTop();
    repaint();
}

int Plugin_File::getVisibleRows() const noexcept
{
    return RowScroller::visibleRows (listHeight, rowHeight);
}

int Plugin_File::getMaxFirstRow() const noexcept
{
    return RowScroller::maxFirstRow (rowCount, getVisibleRows());
}

bool Plugin_File::isScrollable() const noexcept
{
    // This uses the component's current height rather than listHeight, so it is already correct
    // before resized has stored the new height.
    return rowHeight > 0 && RowScroller::visibleRows (getHeight(), rowHeight) < rowCount;
}

int Plugin_File::rowAt (int y) const noexcept
{
    if (rowCount <= 0 || rowHeight <= 0)
        return -1;

    // A press above or below the rows picks the nearest one, as dragging a
    // selection past the list's edge expects.
    return juce::jlimit (0, rowCount - 1, (int) std::floor ((double) y / rowHeight) + firstVisibleRow);
}

void Plugin_File::selectRow (int row)
{
    // A row outside the list, or the row already selected, changes nothing and repaints nothing.
    if (! juce::isPositiveAndBelow (row, rowCount) || row == selectedRow)
        return;

    selectedRow = row;
    selectedPreset = presetIndexList[row];
    firstVisibleRow = RowScroller::clampFirstRow (row, rowCount, getMaxFirstRow());

    // The thumb and the next wheel step start from where the row put the list.
    scrollValue = firstVisibleRow;
    lastScrollRequest = firstVisibleRow;
    updateThumbTop();
    repaint();
}

void Plugin_File::setScrollValue (int value)
{
    // lastScrollRequest keeps the value that was asked for, even when it lies out of range; only
    // the clamped value moves the list.
    const int clamped = juce::jlimit (0, getMaxFirstRow(), value);
    lastScrollRequest = value;

    // At either end further requests move nothing and draw nothing.
    if (clamped == scrollValue && clamped == firstVisibleRow)
        return;

    scrollValue = clamped;
    // This second clamp keeps the first row inside the list even when getMaxFirstRow exceeds
    // rowCount - 1.
    firstVisibleRow = juce::jmax (0, juce::jmin (clamped, rowCount - 1));
    updateThumbTop();
    repaint();
}

void Plugin_File::updateThumbTop()
{
    scrollRatio = RowScroller::rowsPerPixel (rowCount, getVisibleRows(), listHeight, thumbLength);
    thumbTop = RowScroller::thumbTop (scrollValue, scrollRatio);
}

//==============================================================================
Bank_Program* Plugin_File::presetBank() const noexcept
{
    // Without a processor there is no bank; the copy and paint paths below check for null.
    return processor != nullptr ? &processor->getProgramBank() : nullptr;
}

void Plugin_File::copyPrograms (const Bank_Program& source, int count)
{
    auto* presets = presetBank();
    if (presets == nullptr)
        return;

    ProgramRecord record;
    // The count is clamped to 0..programsPerBank, so a negative count copies nothing.
    for (int i = 0; i < juce::jlimit (0, programsPerBank, count); ++i)
    {
        source.copyProgramTo (i, record);
        presets->writeProgram (i, record);
    }

    repaint();
}

FileLoadResult Plugin_File::loadBankFile (const juce::File& file, int* presetsReplaced)
{
    if (presetsReplaced != nullptr)
        *presetsReplaced = 0;

    FileMan reader;
    auto result = reader.loadBankFile (file);

    // A file that loads but is shorter than one dump is refused with the loader's message, which
    // may be empty.
    if (! result || reader.fileBytes.size() < programDumpSize)
        return { false, result.message };

    // A staging bank takes the dumps in file order; a file with more than 128
    // fills the 128 presets and no more.
    const int dumps = reader.fileBytes.size() / programDumpSize;
    Bank_Program staging ({});
    staging.loadSysexBank (reader.fileBytes);
    const int replaced = juce::jmin (dumps, programsPerBank);
    copyPrograms (staging, replaced);

    if (presetsReplaced != nullptr)
        *presetsReplaced = replaced;

    return { true, {} };
}

void Plugin_File::chooseAndLoadBankFile (std::function<void (FileLoadResult, int)> onDone)
{
    // The FileMan is kept as a member so the chooser stays alive until its callback runs.
    fileMan = std::make_unique<FileMan>();
    juce::Component::SafePointer<Plugin_File> self (this);

    fileMan->chooseFile (fileLoadBank, this, [self, onDone] (const juce::File& file)
    {
        if (self == nullptr)
            return;

        int replaced = 0;
        // A default juce::File means no file was chosen: the callback gets a default result and a
        // count of 0.
        auto result = file == juce::File() ? FileLoadResult {} : self->loadBankFile (file, &replaced);

        if (onDone)
            onDone (result, replaced);
    });
}

//==============================================================================
int Plugin_File::columnOfX (int x) const noexcept
{
    // Hits are strict on both sides: with widths {40, 100, 60}, x = 40 lies in no column and
    // returns hitColumnCount, 3.
    int left = 0;
    for (int i = 0; i < hitColumnCount; ++i)
    {
        const int width = columnWidths[i];
        if (x > left && x < left + width)
            return i;
        left += width;
    }

    return hitColumnCount;
}

void Plugin_File::mouseDown (const juce::MouseEvent& e)
{
    rowDragging = false;
    thumbDragging = false;

    if (isShowing())
        grabKeyboardFocus();

    const int x = e.x, y = e.y;
    lastClickX = x;
    lastClickY = y;

    // The row area leaves out its last 30 pixels, which belong to the strip; an x of exactly 0 or
    // rowWidth - 30 falls in neither branch.
    if (x > 0 && x < rowWidth - 30)
    {
        rowDragging = true;
        // A listener may delete this list while it handles the selection, so the pointer is
        // checked before going on.
        const juce::Component::SafePointer<Plugin_File> alive (this);

        const int row = rowAt (y);
        if (row >= 0)
        {
            selectedRow = row;
            selectedPreset = presetIndexList[row];
            repaint();
            notifyListeners (plugFileRowSelected);

            if (alive == nullptr)
                return;
        }

        repaint();

        // A right-click tells the page a second time which column it hit (the
        // category column or not).
        if (e.mods.isRightButtonDown())
            notifyListeners (columnOfX (x) == 2 ? plugFileCategoryClick : plugFileOtherClick);

        return;
    }

    if (x > rowWidth - 30 && isScrollable())
    {
        updateThumbTop();

        const auto press = RowScroller::pressOnStrip (y, thumbTop, thumbLength);
        thumbDragging = press == RowScroller::StripPress::thumb;

        // Only presses that RowScroller gives a repeat step scroll at once and start the timer,
        // which keeps stepping until mouseUp.
        if (const int step = RowScroller::repeatStep (press))
        {
            // A negative step sets direction 1, and timerCallback then subtracts a row on each
            // tick.
            autoScrollDirection = step < 0 ? 1 : 0;
            setScrollValue (scrollValue + step);
            startTimer (repeatIntervalMs);
        }
    }
}

void Plugin_File::mouseDrag (const juce::MouseEvent& e)
{
    const int y = e.y;

    if (thumbDragging)
    {
        // The thumb is held 20 pixels below its top.
        const auto drag = RowScroller::dragThumb (y, thumbLength - 20, rowCount, getVisibleRows(), rowHeight, thumbLength);
        // A drag that yields no track length leaves the scroll where it was.
        if (drag.track <= 0)
            return;

        scrollRatio = drag.rowsPerPixel;
        setScrollValue (drag.firstRow());
        return;
    }

    if (rowDragging)
    {
        // Past an edge the list moves one row per drag event.
        const int first = RowScroller::firstRowAfterEdgeStep (firstVisibleRow, RowScroller::edgeStep (y, listHeight),
                                                              rowCount, getMaxFirstRow());
        // A drag inside the list, or one at a limit, moves nothing, so nothing is repainted.
        if (first == firstVisibleRow)
            return;

        firstVisibleRow = first;
        scrollValue = first;
        lastScrollRequest = first;
        updateThumbTop();
        repaint();
    }
}

void Plugin_File::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
}

void Plugin_File::mouseDoubleClick (const juce::MouseEvent&)
{
    listeners.call (this, [] (PlugFileListener& l) { l.plugFileDoubleClicked(); });
}

void Plugin_File::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isScrollable())
        return;

    if (const int step = RowScroller::wheelStep (wheel))
        setScrollValue (scrollValue + step);
}

void Plugin_File::timerCallback()
{
    setScrollValue (autoScrollDirection == 0 ? scrollValue + 1 : scrollValue - 1);
}

bool Plugin_File::keyPressed (const juce::KeyPress&)
{
    return false;
}

void Plugin_File::resized()
{
    listWidth = getWidth();
    listHeight = getHeight();
    // Setting the current value again re-clamps the scroll to the new height, so a taller list
    // cannot stay scrolled past its end.
    setScrollValue (scrollValue);
    updateThumbTop();
}

//==============================================================================
void Plugin_File::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    paintRows (g);

    if (isScrollable())
        paintScrollBar (g);
}

void Plugin_File::paintRows (juce::Graphics& g)
{
    // Never more rows than the list holds, even if the view could show more.
    PillRows::paintShownRows (g, firstVisibleRow, juce::jmin (rowCount, getVisibleRows()), rowCount, rowHeight,
                              [this] (juce::Graphics& rowGraphics, int row) { renderRow (rowGraphics, row, row == selectedRow); });
}

void Plugin_File::renderRow (juce::Graphics& target, int row, bool selected)
{
    const int w = rowWidth - 4, h = rowHeight;
    if (w <= 0 || h <= 0)
        return;

    // Each row is drawn into an image of its own, reused from row to row.
    if (rowImage.isNull() || rowImage.getWidth() != w || rowImage.getHeight() != h)
        rowImage = juce::Image (juce::Image::RGB, w, h, true);

    const int preset = presetIndexList[row];
    const auto* presets = presetBank();
    const juce::String presetName = presets != nullptr ? presets->getProgramName (preset) : juce::String();
    // The bank is read as one flat byte array: the category byte of preset p sits at p *
    // programRecordSize + programCategoryOffset.
    const int category = presets != nullptr ? presets->getByte (preset * programRecordSize + programCategoryOffset) : 0;

    PillRowLook look;
    look.background = backgroundColour;
    look.rowHeight = rowHeight;
    look.numberFontSize = numberFontHeight;
    look.nameFontSize = nameFontHeight;
    look.categoryFontSize = categoryFontHeight;
    look.number = numberColour;
    look.name = nameColour;
    look.category = categoryColour;
    look.selectedNumber = selectedNumberColour;
    look.selectedName = selectedNameColour;
    look.selectedCategory = selectedCategoryColour;

    {
        juce::Graphics g (rowImage);
        // The pill is 4 pixels narrower than rowWidth, but the category text is placed against the
        // full rowWidth.
        PillRows::drawRow (g, w, rowWidth, look, selected, row, presetName, ParDes::getCategoryName (category));
    }

    target.setOpacity (1.0f);
    target.drawImageAt (rowImage, 0, 0);
}

void Plugin_File::paintScrollBar (juce::Graphics& g)
{
    const int x0 = PillRows::drawTrack (g, rowWidth, scrollBarWidth, listHeight);

    // A rowColour of zero ARGB means no fill behind the track.
    if (rowColour.getARGB() != 0)
    {
        g.setColour (rowColour);
        g.fillRect (rowWidth, 0, scrollBarWidth - 2, rowHeight * getVisibleRows());
    }

    updateThumbTop();
    // The thumb is drawn only when the rows are taller than the visible area.
    if (rowCount * rowHeight > getVisibleRows() * rowHeight)
        PillRows::drawThumb (g, thumbImage, x0, thumbTop);
}
