#include "librarian/VekFile.h"

#include "controls/SkinFonts.h"
#include "core/Bank_Program.h"
#include "core/ParDes.h"
#include "core/SettingsFiles.h"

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

    // The scroll thumb: a ribbed grey grip, drawn once per list.
    juce::Image makeThumbImage()
    {
        juce::Image image (juce::Image::ARGB, VekFile::thumbWidth, VekFile::thumbHeight, true);
        juce::Graphics g (image);
        const auto body = juce::Rectangle<float> (1.0f, 1.0f, VekFile::thumbWidth - 2.0f, VekFile::thumbHeight - 2.0f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9da3), body.getX(), 0.0f,
                                                 juce::Colour (0xff5d6066), body.getRight(), 0.0f, false));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (juce::Colour (0xff1e1f22));
        g.drawRoundedRectangle (body, 4.0f, 1.2f);

        const float mid = VekFile::thumbHeight / 2.0f;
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
    if (start >= size)
        return 0;

    return (int) juce::jmin ((size - start) / recordSize, (size_t) std::numeric_limits<int>::max());
}

juce::MemoryBlock LibraryFileFormat::buildImage (const void* records, size_t numBytes)
{
    numBytes -= numBytes % recordSize;

    juce::MemoryBlock image ((size_t) headerSize + numBytes + (size_t) trailerSize);
    image.copyFrom (headerText, 0, (size_t) headerSize);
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
    return LibraryFileFormat::countWholeRecords (libraryData.getSize(), 0);
}

const juce::uint8* VekFile::recordBytes (int record) const noexcept
{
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
    ProgramRecord out {};
    if (auto* bytes = recordBytes (record))
        std::memcpy (out.data(), bytes, recordSize);
    return out;
}

bool VekFile::containsRecord (const ProgramRecord& program) const noexcept
{
    const int n = getNumRecords();
    for (int i = 0; i < n; ++i)
        if (sameRecord (recordBytes (i), program.data()))
            return true;

    return false;
}

juce::String VekFile::getRecordName (int record) const
{
    auto* bytes = recordBytes (record);
    if (bytes == nullptr)
        return {};

    juce::String name;
    name.preallocateBytes (programNameLength + 1);
    for (int k = 0; k < programNameLength; ++k)
    {
        const auto b = bytes[programNameOffset + k];
        name << ((b >= 32 && b <= 127) ? (juce::juce_wchar) b : (juce::juce_wchar) 'A');
    }
    return name;
}

juce::String VekFile::getEditableRecordName (int record) const
{
    auto* bytes = recordBytes (record);
    if (bytes == nullptr)
        return {};

    juce::String name;
    for (int k = 0; k < programNameLength; ++k)
    {
        const auto b = bytes[programNameOffset + k];
        name << ((b >= 32 && b <= 126) ? (juce::juce_wchar) b : (juce::juce_wchar) ' ');
    }
    return name;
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
    if (bytes == nullptr || category < 0 || category > 255)
        return false;

    bytes[programCategoryOffset] = (juce::uint8) category;
    return true;
}

//==============================================================================
void VekFile::rebuildRows()
{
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
    resetScroll();
    selectedRow = -1;
    selectedRecord = -1;
    rebuildRows();
    repaint();
    countCategories();
}

int VekFile::getRowRecord (int row) const noexcept
{
    return juce::isPositiveAndBelow (row, rows.size()) ? rows.getUnchecked (row) : -1;
}

void VekFile::selectRow (int row)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    selectedRow = row;
    selectedRecord = rows.getUnchecked (row);
    repaint();
    notifyListeners (vekFileRowSelected, selectedRecord);
}

bool VekFile::hasSelectedRecord() const noexcept
{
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

    const int n = data != nullptr ? LibraryFileFormat::countWholeRecords (size, start) : 0;
    if (n == 0)
        return;

    importBuffer.setSize ((size_t) n * recordSize);
    auto* out = static_cast<juce::uint8*> (importBuffer.getData());
    auto* in = static_cast<const juce::uint8*> (data) + start;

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
    const int present = (bank.getNumBytes() + programRecordSize - 1) / programRecordSize;
    const int n = juce::jlimit (0, juce::jmin (programsPerBank, present), count);

    // Bytes past the bank's filled part read as 0.
    juce::MemoryBlock block ((size_t) n * recordSize, true);
    const int filled = juce::jmin (bank.getNumBytes(), n * programRecordSize);
    if (filled > 0)
        block.copyFrom (bank.getRawBank(), 0, (size_t) filled);

    importRecords (block, 0);
}

bool VekFile::commitImport (bool append)
{
    const int n = getNumImportRecords();
    if (n == 0)
        return false;

    if (! append)
        libraryData.reset();

    libraryData.append (importBuffer.getData(), (size_t) n * recordSize);
    applyFilter (0);
    return true;
}

//==============================================================================
void VekFile::loadLibraryFileImage (const void* data, size_t size)
{
    libraryData.reset();

    const size_t start = (size_t) LibraryFileFormat::headerSize;
    const int n = data != nullptr ? LibraryFileFormat::countWholeRecords (size, start) : 0;
    if (n > 0)
        libraryData.append (static_cast<const juce::uint8*> (data) + start, (size_t) n * recordSize);

    applyFilter (0);
}

bool VekFile::addProgram (const juce::String& name, const ProgramRecord& program)
{
    ProgramRecord named = program;
    writeProgramName (named.data(), name);

    const bool append = ! containsRecord (named);
    if (append)
        libraryData.append (named.data(), recordSize);

    applyFilter (filterMode);

    if (append && (filterMode != 1 || named[programCategoryOffset] == filterCategory))
        selectRow (rows.size() - 1);

    return append;
}

bool VekFile::deleteSelected()
{
    if (! hasSelectedRecord())
        return false;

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
    rowImage = {};
    updateThumbTop();
    repaint();
}

void VekFile::setListWidth (int width)
{
    listWidth = juce::jmax (0, width);
    rowImage = {};
    repaint();
}

int VekFile::getNumVisibleRows() const noexcept
{
    return listHeight / look.rowHeight;
}

bool VekFile::isScrollBarShown() const noexcept
{
    return getNumVisibleRows() < rows.size();
}

int VekFile::highestFirstRow() const noexcept
{
    return juce::jmax (0, rows.size() - getNumVisibleRows());
}

void VekFile::resetScroll()
{
    scrollPosition = 0;
    firstVisibleRow = 0;
    updateThumbTop();
}

void VekFile::updateThumbTop()
{
    const int travel = listHeight - thumbHeight;
    const int spare = rows.size() - getNumVisibleRows();
    scrollScale = travel > 0 ? (float) spare / (float) travel : 0.0f;
    thumbTop = scrollScale > 0.0f ? (int) ((float) scrollPosition / scrollScale) : 0;
}

void VekFile::setScrollPosition (int request)
{
    const int clamped = juce::jlimit (0, highestFirstRow(), request);

    // A repeated request moves nothing; the position is kept in range so the
    // thumb never leaves its track.
    scrollPosition = clamped;
    if (request == lastScrollRequest)
        return;

    lastScrollRequest = request;
    firstVisibleRow = juce::jmax (0, juce::jmin (clamped, rows.size() - 1, highestFirstRow()));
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
    const int rowLimit = listWidth - 30;

    if (x > 0 && x < rowLimit)
    {
        rowDrag = true;

        // A press on an empty list selects nothing.
        if (! rows.isEmpty())
        {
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
        updateThumbTop();

        if (y > thumbTop && y < thumbTop + thumbHeight)
        {
            thumbDrag = true;
        }
        else if (y < thumbTop)
        {
            scrollUp = true;
            setScrollPosition (scrollPosition - 1);
            startTimer (repeatIntervalMs);
        }
        else if (y > thumbTop + thumbHeight)
        {
            scrollUp = false;
            setScrollPosition (scrollPosition + 1);
            startTimer (repeatIntervalMs);
        }
    }
}

void VekFile::mouseDrag (const juce::MouseEvent& e)
{
    const int y = e.getPosition().y;

    if (thumbDrag)
    {
        const int travel = getNumVisibleRows() * look.rowHeight - thumbHeight;
        if (travel <= 0)
            return;

        scrollScale = (float) (rows.size() - getNumVisibleRows()) / (float) travel;
        int t = juce::jmax (0, y - (thumbHeight - 20));
        if (t > travel)
            t = travel + 1;
        setScrollPosition ((int) ((float) t * scrollScale));
        return;
    }

    if (rowDrag)
    {
        // Dragging past an edge moves the first visible row only, one row per event.
        const int limit = juce::jmin (rows.size() - 1, highestFirstRow());

        if (y > listHeight && firstVisibleRow + 1 >= 0)
            firstVisibleRow = juce::jmax (0, juce::jmin (firstVisibleRow + 1, limit));
        else if (y < 0 && firstVisibleRow - 1 >= 0)
            firstVisibleRow = juce::jmax (0, juce::jmin (firstVisibleRow - 1, limit));
        else
            return;

        repaint();
    }
}

void VekFile::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
}

void VekFile::mouseDoubleClick (const juce::MouseEvent&)
{
    listeners.call (this, [] (VekFileListener& l) { l.vekFileDoubleClicked(); });
}

void VekFile::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isScrollBarShown())
        return;

    if (wheel.deltaY < 0.0f)
        setScrollPosition (scrollPosition + 1);
    else if (wheel.deltaY > 0.0f)
        setScrollPosition (scrollPosition - 1);
}

void VekFile::timerCallback()
{
    setScrollPosition (scrollUp ? scrollPosition - 1 : scrollPosition + 1);
}

bool VekFile::keyPressed (const juce::KeyPress&)
{
    return false;
}

void VekFile::resized()
{
    listHeight = getHeight();
    updateThumbTop();
}

//==============================================================================
void VekFile::paint (juce::Graphics& g)
{
    g.fillAll (look.background);

    const int shown = juce::jmin (getNumVisibleRows(), rows.size());
    for (int i = 0; i < shown; ++i)
    {
        const int r = firstVisibleRow + i;
        if (r >= rows.size())
            break;

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, i * look.rowHeight);
        paintRow (g, r, r == selectedRow);
    }

    if (isScrollBarShown())
        paintScrollBar (g);
}

void VekFile::paintRow (juce::Graphics& target, int row, bool selected)
{
    const int w = listWidth - 4, h = look.rowHeight;
    if (w <= 0)
        return;

    // Each row is rendered into a small image of its own, reused from row to row.
    if (rowImage.isNull() || rowImage.getWidth() != w || rowImage.getHeight() != h)
        rowImage = juce::Image (juce::Image::ARGB, w, h, true);

    rowImage.clear (rowImage.getBounds());

    {
        juce::Graphics g (rowImage);
        g.fillAll (look.background);

        const auto pill = juce::Rectangle<float> (0.0f, 4.0f, (float) w, (float) (h - 8));
        g.setColour (juce::Colour (selected ? 0xff7b7f95 : 0xff3b3b43));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (pill, 4.0f, 2.0f);

        const int style = selected ? juce::Font::bold : juce::Font::plain;
        const int record = rows.getUnchecked (row);

        g.setFont (arialFont ((float) look.numberFontSize, style));
        g.setColour (selected ? look.selectedNumber : look.number);
        g.drawSingleLineText (juce::String (row + 1), 7, look.numberFontSize + 4);

        g.setFont (arialFont ((float) look.nameFontSize, style));
        g.setColour (selected ? look.selectedName : look.name);
        g.drawSingleLineText (getRecordName (record), 44, look.numberFontSize + 8);

        g.setFont (arialFont ((float) look.categoryFontSize, style));
        g.setColour (selected ? look.selectedCategory : look.category);
        g.drawText (ParDes::getCategoryName (recordBytes (record)[programCategoryOffset]),
                    juce::Rectangle<int> (0, look.numberFontSize - 8, listWidth - 20, 20),
                    juce::Justification::bottomRight, true);
    }

    target.drawImageAt (rowImage, 0, 0);
}

void VekFile::paintScrollBar (juce::Graphics& g)
{
    const int x0 = listWidth + scrollBarWidth / 18;
    const auto track = juce::Rectangle<float> ((float) (x0 + 1), 0.0f, (float) (scrollBarWidth - 12), (float) listHeight);

    g.setColour (juce::Colour (0x50323030));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (juce::Colour (0x5a4b4f57));
    g.drawRoundedRectangle (track, 3.0f, 2.1f);

    updateThumbTop();
    if (rows.size() * look.rowHeight > getNumVisibleRows() * look.rowHeight)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (thumbImage, x0, thumbTop);
    }
}
