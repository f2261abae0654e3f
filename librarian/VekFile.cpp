/*
 * Holds a library of fixed-size program records in one contiguous MemoryBlock and shows them as a
 * filterable, scrollable row list. libraryData is the model; rows maps each shown row to a record
 * index. applyFilter rebuilds rows after every change, and also resets scroll and selection and
 * recounts categories. Imports are collected in a separate importBuffer, with duplicates within
 * one source removed, and reach libraryData only on commitImport. Mouse, wheel and timer input
 * become scroll requests through RowScroller, and selections and category counts are reported to
 * VekFileListeners as codes.
 */
#include "librarian/VekFile.h"

#include "core/Bank_Program.h"
#include "core/ParDes.h"
#include "core/SettingsFiles.h"
#include "librarian/RowScroller.h"

#include <cstring>
#include <limits>
#include <unordered_set>

namespace
{
    constexpr size_t recordSize = (size_t) programRecordSize;

    // Identical means all 256 bytes equal; the category and two name bytes
    // differ between most records, so they settle most comparisons first.
    bool sameRecord (const juce::uint8* a, const juce::uint8* b) noexcept
    {
        return a[programCategoryOffset] == b[programCategoryOffset]
            && a[programNameOffset] == b[programNameOffset]
            && a[programNameOffset + 3] == b[programNameOffset + 3]
            && std::memcmp (a, b, recordSize) == 0;
    }

    // Imports may bring thousands of records; a hash keeps the search for
    // duplicates within one source linear.
    struct RecordHash
    {
        size_t operator() (const juce::uint8* r) const noexcept
        {
            // Each byte is xored in and then multiplied, over the whole record, so records that
            // are equal under RecordEqual always hash equal.
            size_t h = 14695981039346656037ull;
            for (size_t i = 0; i < recordSize; ++i)
                h = (h ^ r[i]) * 1099511628211ull;
            return h;
        }
    };

    struct RecordEqual
    {
        bool operator() (const juce::uint8* a, const juce::uint8* b) const noexcept { return sameRecord (a, b); }
    };

    // The 16 name bytes of a record: bytes 32 .. highest as that character,
    // any other byte as the stand-in. Empty without a record.
    juce::String readRecordName (const juce::uint8* record, int highest, juce::juce_wchar standIn)
    {
        if (record == nullptr)
            return {};

        juce::String name;
        name.preallocateBytes (programNameLength + 1);
        for (int k = 0; k < programNameLength; ++k)
        {
            const auto b = record[programNameOffset + k];
            // The name always has exactly programNameLength characters: a byte outside the range
            // is replaced rather than dropped.
            name << ((b >= 32 && b <= highest) ? (juce::juce_wchar) b : standIn);
        }
        return name;
    }

    // The scroll thumb: a ribbed grey grip, drawn once per list.
    juce::Image makeThumbImage()
    {
        // The image starts transparent, so the area outside the rounded body shows the track
        // behind it.
        juce::Image image (juce::Image::ARGB, VekFile::thumbWidth, VekFile::thumbHeight, true);
        juce::Graphics g (image);
        const auto body = juce::Rectangle<float> (1.0f, 1.0f, VekFile::thumbWidth - 2.0f, VekFile::thumbHeight - 2.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9da3), body.getX(), 0.0f,
                                                 juce::Colour (0xff5d6066), body.getRight(), 0.0f, false));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (juce::Colour (0xff1e1f22));
        g.drawRoundedRectangle (body, 4.0f, 1.2f);

        const float mid = VekFile::thumbHeight / 2.0f;
        // Five ribs 4 pixels apart, centred on the middle; each rib is a dark line over a light
        // one.
        for (int i = -2; i <= 2; ++i)
        {
            const float y = mid + (float) i * 4.0f;
            g.setColour (juce::Colour (0xff3a3c40));
            g.fillRect (6.0f, y, VekFile::thumbWidth - 12.0f, 1.0f);
            g.setColour (juce::Colour (0xffc4c7cc));
            g.fillRect (6.0f, y + 1.0f, VekFile::thumbWidth - 12.0f, 1.0f);
        }

        return image;
    }
}

//==============================================================================
int LibraryFileFormat::countWholeRecords (size_t size, size_t start) noexcept
{
    // Guards the unsigned subtraction below, which would otherwise wrap to a huge count.
    if (start >= size)
        return 0;

    // A trailing partial record is ignored: with 256-byte records, 600 bytes from 0 give 2. The
    // cap keeps the cast to int from overflowing.
    return (int) juce::jmin ((size - start) / recordSize, (size_t) std::numeric_limits<int>::max());
}

juce::MemoryBlock LibraryFileFormat::buildImage (const void* records, size_t numBytes)
{
    // A trailing partial record is dropped, so the image holds whole records only.
    numBytes -= numBytes % recordSize;

    juce::MemoryBlock image ((size_t) headerSize + numBytes + (size_t) trailerSize);
    image.copyFrom (headerText, 0, (size_t) headerSize);
    // With no records the pointer may be null; the copy is skipped and the trailer follows the
    // header directly.
    if (numBytes > 0)
        image.copyFrom (records, headerSize, numBytes);
    image.copyFrom (trailerText, (int) ((size_t) headerSize + numBytes), (size_t) trailerSize);
    return image;
}

//==============================================================================
VekFile::VekFile()
    : thumbImage (makeThumbImage())
{
}

VekFile::~VekFile()
{
    // Stops a scroll repeat that a held press may still be running.
    stopTimer();
}

//==============================================================================
void VekFile::addListener (VekFileListener* listener)    { listeners.add (listener); }
void VekFile::removeListener (VekFileListener* listener) { listeners.remove (listener); }

void VekFile::notifyListeners (int code, int value)
{
    listeners.call (this, [code, value] (VekFileListener& l) { l.vekFileEvent (code, value); });
}

//==============================================================================
int VekFile::getNumRecords() const noexcept
{
    // The count is derived from the block size on each call, so no separate counter has to be kept
    // in step.
    return LibraryFileFormat::countWholeRecords (libraryData.getSize(), 0);
}

const juce::uint8* VekFile::recordBytes (int record) const noexcept
{
    // Every record accessor returns null for an invalid index, and their callers test for it.
    if (record < 0 || record >= getNumRecords())
        return nullptr;

    return static_cast<const juce::uint8*> (libraryData.getData()) + (size_t) record * recordSize;
}

juce::uint8* VekFile::recordBytes (int record) noexcept
{
    return const_cast<juce::uint8*> (static_cast<const VekFile&> (*this).recordBytes (record));
}

ProgramRecord VekFile::getRecord (int record) const noexcept
{
    // The record is value-initialised, so an invalid index gives zeros rather than leftover bytes.
    ProgramRecord out {};
    if (auto* bytes = recordBytes (record))
        std::memcpy (out.data(), bytes, recordSize);
    return out;
}

bool VekFile::containsRecord (const ProgramRecord& program) const noexcept
{
    const int n = getNumRecords();
    // A linear scan with the full comparison; addProgram relies on it to refuse duplicates.
    for (int i = 0; i < n; ++i)
        if (sameRecord (recordBytes (i), program.data()))
            return true;

    return false;
}

juce::String VekFile::getRecordName (int record) const
{
    // The display name shows bytes up to 127 and turns any other byte into 'A'.
    return readRecordName (recordBytes (record), 127, 'A');
}

juce::String VekFile::getEditableRecordName (int record) const
{
    // The editable name excludes 127 and turns odd bytes into blanks, so an editor receives only
    // printable ASCII.
    return readRecordName (recordBytes (record), 126, ' ');
}

bool VekFile::setRecordName (int record, const juce::String& name)
{
    auto* bytes = recordBytes (record);
    if (bytes == nullptr)
        return false;

    writeProgramName (bytes, name);
    return true;
}

bool VekFile::setRecordCategory (int record, int category)
{
    auto* bytes = recordBytes (record);
    // The category byte holds 0..255, and values outside that range are refused rather than
    // truncated.
    if (bytes == nullptr || category < 0 || category > 255)
        return false;

    bytes[programCategoryOffset] = (juce::uint8) category;
    return true;
}

//==============================================================================
void VekFile::rebuildRows()
{
    // clearQuick keeps the storage, which ensureStorageAllocated then reuses.
    rows.clearQuick();

    const int n = getNumRecords();
    rows.ensureStorageAllocated (n);

    for (int i = 0; i < n; ++i)
        if (filterMode != 1 || recordBytes (i)[programCategoryOffset] == filterCategory)
            rows.add (i);
}

void VekFile::applyFilter (int mode)
{
    filterMode = mode;
    // applyFilter is the single refresh after any change to the data. Scroll and selection are
    // reset because old row indices may no longer exist, and counts come last so listeners see the
    // new totals.
    resetScroll();
    selectedRow = -1;
    selectedRecord = -1;
    rebuildRows();
    repaint();
    countCategories();
}

int VekFile::getRowRecord (int row) const noexcept
{
    // -1 for a row outside the list.
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getUnchecked (row) : -1;
}

void VekFile::selectRow (int row)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    selectedRow = row;
    selectedRecord = rows.getUnchecked (row);
    repaint();
    // Listeners receive the record index, not the row index.
    notifyListeners (vekFileRowSelected, selectedRecord);
}

bool VekFile::hasSelectedRecord() const noexcept
{
    // Both indices are checked, so a selection of -1 or one left beyond the data reads as none.
    return ! rows.isEmpty() && juce::isPositiveAndBelow (selectedRow, rows.size())
        && juce::isPositiveAndBelow (selectedRecord, getNumRecords());
}

void VekFile::countCategories()
{
    categoryCounts.fill (0);

    const int n = getNumRecords();
    for (int i = 0; i < n; ++i)
    {
        const int c = recordBytes (i)[programCategoryOffset];
        // Categories at or above numCategoryCounters stay stored but are not counted.
        if (c < numCategoryCounters)
            ++categoryCounts[(size_t) c];
    }

    notifyListeners (vekFileCountsChanged, 100);
}

int VekFile::getCategoryCount (int counter) const noexcept
{
    return juce::isPositiveAndBelow (counter, numCategoryCounters) ? categoryCounts[(size_t) counter] : 0;
}

//==============================================================================
void VekFile::clearImportBuffer()
{
    importBuffer.reset();
}

int VekFile::getNumImportRecords() const noexcept
{
    return LibraryFileFormat::countWholeRecords (importBuffer.getSize(), 0);
}

void VekFile::importRecords (const void* data, size_t size, size_t start)
{
    importBuffer.reset();

    // A null source, or one holding less than a record after start, leaves the buffer empty.
    const int n = data != nullptr ? LibraryFileFormat::countWholeRecords (size, start) : 0;
    if (n == 0)
        return;

    // The buffer is sized for the case of no duplicates and shrunk to the bytes used at the end.
    importBuffer.setSize ((size_t) n * recordSize);
    auto* out = static_cast<juce::uint8*> (importBuffer.getData());
    auto* in = static_cast<const juce::uint8*> (data) + start;

    // The set holds pointers into the output, which stay valid because the buffer is not resized
    // inside the loop, and it compares by content. Sources A, B, A, C give A, B, C. Records
    // already in the library are not checked.
    std::unordered_set<const juce::uint8*, RecordHash, RecordEqual> kept;
    kept.reserve ((size_t) n);
    size_t used = 0;

    for (int j = 0; j < n; ++j)
    {
        const auto* candidate = in + (size_t) j * recordSize;
        if (kept.count (candidate) != 0)
            continue;

        auto* slot = out + used;
        std::memcpy (slot, candidate, recordSize);
        kept.insert (slot);
        used += recordSize;
    }

    importBuffer.setSize (used);
}

void VekFile::importRecords (const juce::MemoryBlock& block, int start)
{
    if (start < 0)
    {
        importBuffer.reset();
        return;
    }

    importRecords (block.getData(), block.getSize(), (size_t) start);
}

void VekFile::importSynthBank (const Bank_Program& bank, int count)
{
    // The division rounds up, so a partly filled last program counts as present: with 256-byte
    // records, 1000 bytes give 4.
    const int present = (bank.getNumBytes() + programRecordSize - 1) / programRecordSize;
    // count is limited to programsPerBank and to the programs the bank holds, and never goes below
    // 0.
    const int n = juce::jlimit (0, juce::jmin (programsPerBank, present), count);

    // Bytes past the bank's filled part read as 0.
    juce::MemoryBlock block ((size_t) n * recordSize, true);
    // filled equals n whole records unless the bank ends inside the last program.
    const int filled = juce::jmin (bank.getNumBytes(), n * programRecordSize);
    if (filled > 0)
        block.copyFrom (bank.getRawBank(), 0, (size_t) filled);

    // The bank goes through importRecords, so duplicates within it are dropped as in any import.
    importRecords (block, 0);
}

bool VekFile::commitImport (bool append)
{
    const int n = getNumImportRecords();
    // An append must fit in the room left, and a replacement must fit in maxRecords. An empty
    // import is refused, so a failed import never clears the library.
    if (n == 0 || n > (append ? getRoomLeft() : LibraryFileFormat::maxRecords))
        return false;

    if (! append)
        libraryData.reset();

    libraryData.append (importBuffer.getData(), (size_t) n * recordSize);
    // The filter is set to 0 so that every record, including the new ones, is shown.
    applyFilter (0);
    return true;
}

//==============================================================================
void VekFile::loadLibraryFileImage (const void* data, size_t size)
{
    libraryData.reset();

    // Records are read from just past the header up to the last whole record.
    const size_t start = (size_t) LibraryFileFormat::headerSize;
    const int n = data != nullptr ? LibraryFileFormat::countWholeRecords (size, start) : 0;
    if (n > 0)
        libraryData.append (static_cast<const juce::uint8*> (data) + start, (size_t) n * recordSize);

    applyFilter (0);
}

int VekFile::getRoomLeft() const noexcept
{
    return juce::jmax (0, LibraryFileFormat::maxRecords - getNumRecords());
}

bool VekFile::addProgram (const juce::String& name, const ProgramRecord& program)
{
    // When the library is full, nothing is added and false is returned.
    if (getRoomLeft() < 1)
        return false;

    ProgramRecord named = program;
    // The name is written before the duplicate check, so the same program under a new name counts
    // as a new record.
    writeProgramName (named.data(), name);

    const bool append = ! containsRecord (named);
    if (append)
        libraryData.append (named.data(), recordSize);

    // The refresh runs even when nothing was appended, which clears the selection and the scroll.
    applyFilter (filterMode);

    // The new record is last in the data, so when it passes the filter it is the last row.
    // selectRow also notifies the listeners.
    if (append && (filterMode != 1 || named[programCategoryOffset] == filterCategory))
        selectRow (rows.size() - 1);

    return append;
}

bool VekFile::deleteSelected()
{
    if (! hasSelectedRecord())
        return false;

    // Removing the record shifts every later record down one index; applyFilter then rebuilds rows
    // and clears the stale selection.
    libraryData.removeSection ((size_t) selectedRecord * recordSize, recordSize);
    applyFilter (filterMode);
    return true;
}

void VekFile::clearLibrary()
{
    libraryData.reset();
    applyFilter (0);
}

//==============================================================================
juce::MemoryBlock VekFile::buildLibraryFileImage() const
{
    return LibraryFileFormat::buildImage (libraryData.getData(), libraryData.getSize());
}

bool VekFile::writeLibraryFile (const juce::File& file) const
{
    // A default-constructed File has no path and is refused.
    if (file == juce::File())
        return false;

    const auto image = buildLibraryFileImage();
    return writeFileAtomically (file, image.getData(), image.getSize());
}

//==============================================================================
void VekFile::setLook (const Look& newLook)
{
    look = newLook;

    // The row height divides positions; a zero or negative one would break them.
    look.rowHeight = juce::jmax (1, look.rowHeight);
    // The row image is dropped so that paintRow rebuilds it at the new row height.
    rowImage = {};
    // Visible rows, and with them the thumb, depend on the row height.
    updateThumbTop();
    repaint();
}

void VekFile::setListWidth (int width)
{
    // A negative width becomes 0. paintRow then draws nothing, since its width is 4 less.
    listWidth = juce::jmax (0, width);
    rowImage = {};
    repaint();
}

int VekFile::getNumVisibleRows() const noexcept
{
    return RowScroller::visibleRows (listHeight, look.rowHeight);
}

bool VekFile::isScrollBarShown() const noexcept
{
    // The scroll bar is shown only when more rows exist than fit; with exactly as many rows as
    // fit, none is shown.
    return getNumVisibleRows() < rows.size();
}

int VekFile::highestFirstRow() const noexcept
{
    return RowScroller::maxFirstRow (rows.size(), getNumVisibleRows());
}

void VekFile::resetScroll()
{
    scrollPosition = 0;
    firstVisibleRow = 0;
    updateThumbTop();
}

void VekFile::updateThumbTop()
{
    // Recomputed from scratch on each call, after anything that changes the rows, the height or
    // the scroll.
    scrollScale = RowScroller::rowsPerPixel (rows.size(), getNumVisibleRows(), listHeight, thumbHeight);
    thumbTop = RowScroller::thumbTop (scrollPosition, scrollScale);
}

void VekFile::setScrollPosition (int request)
{
    if (! RowScroller::takeScrollRequest (request, rows.size(), highestFirstRow(),
                                          scrollPosition, lastScrollRequest, firstVisibleRow))
        return;

    updateThumbTop();
    repaint();
}

//==============================================================================
void VekFile::mouseDown (const juce::MouseEvent& e)
{
    rowDrag = false;
    thumbDrag = false;
    pressPosition = e.getPosition();

    const int x = pressPosition.x, y = pressPosition.y;
    // The rightmost 30 pixels are the scroll strip and the rest is the row area; x exactly at
    // rowLimit, or at 0 or less, hits neither.
    const int rowLimit = listWidth - 30;

    if (x > 0 && x < rowLimit)
    {
        rowDrag = true;

        // A press on an empty list selects nothing.
        if (! rows.isEmpty())
        {
            // Example: with a row height of 20, y 47 and first row 3, the press selects row 47 /
            // 20 + 3 = 5. A press below the final row selects the last row.
            selectedRow = juce::jlimit (0, rows.size() - 1, y / look.rowHeight + firstVisibleRow);
            selectedRecord = rows.getUnchecked (selectedRow);
            repaint();
            notifyListeners (vekFileRowSelected, selectedRecord);
        }

        repaint();
        return;
    }

    if (x > rowLimit && isScrollBarShown())
    {
        // The thumb's place is refreshed before the press is tested against it.
        updateThumbTop();

        const auto press = RowScroller::pressOnStrip (y, thumbTop, thumbHeight);
        thumbDrag = press == RowScroller::StripPress::thumb;

        // A press above or below the thumb steps one row at once, and the timer repeats the step
        // until mouseUp. A press on the thumb starts a drag instead, and one on its edge does
        // nothing.
        if (const int step = RowScroller::repeatStep (press))
        {
            scrollUp = step < 0;
            setScrollPosition (scrollPosition + step);
            startTimer (repeatIntervalMs);
        }
    }
}

void VekFile::mouseDrag (const juce::MouseEvent& e)
{
    const int y = e.getPosition().y;

    if (thumbDrag)
    {
        // The thumb is held 20 pixels below its top.
        const auto drag = RowScroller::dragThumb (y, thumbHeight - 20, rows.size(), getNumVisibleRows(),
                                                  look.rowHeight, thumbHeight);
        // With a track of 0 or less the thumb cannot move, so the drag is ignored.
        if (drag.track <= 0)
            return;

        scrollScale = drag.rowsPerPixel;
        setScrollPosition (drag.firstRow());
        return;
    }

    if (rowDrag)
    {
        // Dragging past an edge moves the first visible row only, one row per
        // event, and never to a row outside the list.
        const int step = RowScroller::edgeStep (y, listHeight);
        if (step == 0 || firstVisibleRow + step < 0)
            return;

        firstVisibleRow = RowScroller::clampFirstRow (firstVisibleRow + step, rows.size(), highestFirstRow());
        repaint();
    }
}

void VekFile::mouseUp (const juce::MouseEvent&)
{
    // Ends any strip repeat started in mouseDown.
    stopTimer();
}

void VekFile::mouseDoubleClick (const juce::MouseEvent&)
{
    // A double click carries no row; listeners use the selection made by the mouseDown before it.
    listeners.call (this, [] (VekFileListener& l) { l.vekFileDoubleClicked(); });
}

void VekFile::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Without a scroll bar every row fits, so the wheel is ignored.
    if (! isScrollBarShown())
        return;

    if (const int step = RowScroller::wheelStep (wheel))
        setScrollPosition (scrollPosition + step);
}

void VekFile::timerCallback()
{
    // Each tick steps one row in the direction of the first press. At an end the same out-of-range
    // request repeats and is refused, so holding the mouse there causes no repaints.
    setScrollPosition (scrollUp ? scrollPosition - 1 : scrollPosition + 1);
}

bool VekFile::keyPressed (const juce::KeyPress&)
{
    // Keys are not consumed and pass on to other components.
    return false;
}

void VekFile::resized()
{
    // The list height follows the component's height, and visible rows and the thumb follow the
    // list height.
    listHeight = getHeight();
    updateThumbTop();
}

//==============================================================================
void VekFile::paint (juce::Graphics& g)
{
    g.fillAll (look.background);

    // At most the visible rows are painted, starting at firstVisibleRow, and fewer when the list
    // is shorter.
    PillRows::paintShownRows (g, firstVisibleRow, juce::jmin (getNumVisibleRows(), rows.size()), rows.size(), look.rowHeight,
                              [this] (juce::Graphics& rowGraphics, int row) { paintRow (rowGraphics, row, row == selectedRow); });

    if (isScrollBarShown())
        paintScrollBar (g);
}

void VekFile::paintRow (juce::Graphics& target, int row, bool selected)
{
    // Rows are 4 pixels narrower than the list, so a list 4 pixels wide or less paints no rows.
    const int w = listWidth - 4, h = look.rowHeight;
    if (w <= 0)
        return;

    // Each row is rendered into a small image of its own, reused from row to row.
    if (rowImage.isNull() || rowImage.getWidth() != w || rowImage.getHeight() != h)
        rowImage = juce::Image (juce::Image::ARGB, w, h, true);

    // The reused image is cleared so the previous row's pixels do not show through.
    rowImage.clear (rowImage.getBounds());

    {
        juce::Graphics g (rowImage);
        const int record = rows.getUnchecked (row);
        PillRows::drawRow (g, w, listWidth, look, selected, row, getRecordName (record),
                           ParDes::getCategoryName (recordBytes (record)[programCategoryOffset]));
    }

    target.drawImageAt (rowImage, 0, 0);
}

void VekFile::paintScrollBar (juce::Graphics& g)
{
    const int x0 = PillRows::drawTrack (g, listWidth, scrollBarWidth, listHeight);

    updateThumbTop();
    // Because setLook keeps the row height at 1 or more, this is true exactly when more rows exist
    // than fit.
    if (rows.size() * look.rowHeight > getNumVisibleRows() * look.rowHeight)
        PillRows::drawThumb (g, thumbImage, x0, thumbTop);
}
