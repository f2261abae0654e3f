#pragma once

// The program library and the list that shows it on the LIBRARY page.
//
// The library is an ordered run of 256-byte program records kept in one
// contiguous block (record i at byte i * 256). Byte 117 of a record is its
// library category (0..25 have names), bytes 184..199 its name; every other
// byte is carried unchanged. Imports first fill an import buffer, which the
// user then commits (appending or replacing). A category filter picks the rows
// of the view; rows are record numbers, ascending.
//
// The same object is the list component: one row per row of the view (its
// position, the name and the category), a scroll bar with a thumb, click to
// select, double click, wheel scrolling and a 200 ms repeat while the mouse is
// held on the scroll track. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ControlListeners.h"
#include "core/ProgramRecord.h"
#include "librarian/PillRows.h"

class Bank_Program;

//==============================================================================
// What the list reports to its owner (the LIBRARY page).
class VekFileListener
{
public:
    virtual ~VekFileListener() = default;

    // code vekFileRowSelected: value = record number of the new selection;
    // code vekFileCountsChanged: value = 100, the category counts are new.
    virtual void vekFileEvent (int code, int value) = 0;

    // A double click on the list (the press before it already selected a row).
    virtual void vekFileDoubleClicked() = 0;
};

enum VekFileEventCode
{
    vekFileRowSelected = 201,
    vekFileCountsChanged = 202
};

//==============================================================================
// The library file (*.m_l): 13 bytes of header text, the records back to back,
// 13 bytes of trailer text; no count, version or checksum. Readers take the
// whole records that follow the header and never look at the texts.
namespace LibraryFileFormat
{
    constexpr int headerSize = 13;
    constexpr int trailerSize = 13;
    constexpr const char* headerText = "Mopho  Libr >";
    constexpr const char* trailerText = "< Mopho  Libr";
    constexpr const char* extension = ".m_l";

    // The most records a library holds, and so the largest library file that
    // is written and read back: far above any real collection, low enough
    // that reading one stays a matter of memory a host can spare. Every reader
    // of a library file refuses a larger file, and the library refuses to
    // grow past it, so whatever is saved loads again.
    constexpr int maxRecords = 131072;
    constexpr juce::int64 maxFileBytes = headerSize + (juce::int64) maxRecords * programRecordSize + trailerSize;

    // Whole 256-byte records in the bytes from `start` to `size`; 0 when
    // `start` lies at or past the end.
    int countWholeRecords (size_t size, size_t start) noexcept;

    // Header, the records (a whole number of them), trailer.
    juce::MemoryBlock buildImage (const void* records, size_t numBytes);
}

//==============================================================================
class VekFile : public juce::Component,
                public juce::Timer
{
public:
    VekFile();
    ~VekFile() override;

    //==============================================================================
    // Listeners: adding ignores one already present; calls run last to first.
    void addListener (VekFileListener* listener);
    void removeListener (VekFileListener* listener);
    void notifyListeners (int code, int value);

    //==============================================================================
    // The library.
    int getNumRecords() const noexcept;
    const juce::MemoryBlock& getLibraryData() const noexcept { return libraryData; }

    // The record's 256 bytes; all zero for a number outside the library.
    ProgramRecord getRecord (int record) const noexcept;

    // True when some record equals all 256 bytes.
    bool containsRecord (const ProgramRecord& program) const noexcept;

    // The 16 name bytes as the list shows them: bytes 32..127 as that
    // character, any other byte as "A". Empty outside the library.
    juce::String getRecordName (int record) const;

    // The 16 name bytes for an editor that writes the text back: printable
    // bytes (32..126) as that character, any other byte as a blank, so an
    // unchanged name writes no stand-in characters into the record.
    juce::String getEditableRecordName (int record) const;

    // Name bytes := the text cut or padded with blanks to 16; characters 20..159
    // are kept, any other becomes a blank. False outside the library.
    bool setRecordName (int record, const juce::String& name);

    // Byte 117 := category (0..255). False outside the library or range.
    bool setRecordCategory (int record, int category);

    //==============================================================================
    // The view.

    // 0: every record is a row; 1: the records of the filter category. Clears
    // the selection, scrolls to the top, repaints and recounts the categories.
    void applyFilter (int mode);

    int getFilterMode() const noexcept      { return filterMode; }
    int getFilterCategory() const noexcept  { return filterCategory; }
    void setFilterCategory (int category) noexcept { filterCategory = category; }

    int getNumRows() const noexcept         { return rows.size(); }
    const juce::Array<int>& getRows() const noexcept { return rows; }
    int getRowRecord (int row) const noexcept;   // -1 outside the view

    // Selects a row of the view and reports its record (code 201); a row
    // outside the view does nothing. The view is not scrolled to it.
    void selectRow (int row);

    int getSelectedRow() const noexcept     { return selectedRow; }
    int getSelectedRecord() const noexcept  { return selectedRecord; }

    // A row is selected and its record is a record of the library.
    bool hasSelectedRecord() const noexcept;

    // 30 counters: counter c holds the records whose byte 117 is c (records of
    // 30 or more are not counted). Recounts, then reports code 202.
    void countCategories();
    static constexpr int numCategoryCounters = 30;
    int getCategoryCount (int counter) const noexcept;   // 0 outside 0..29

    //==============================================================================
    // Imports. Each one first empties the import buffer; identical records of
    // one source arrive once; nothing is compared with the library.

    // The whole records from `start` to the end of the bytes.
    void importRecords (const void* data, size_t size, size_t start);
    void importRecords (const juce::MemoryBlock& block, int start);

    // The first `count` programs of the bank, at most 128 and at most as many
    // as the bank holds (a partly filled last program reads 0 past its end).
    // The caller holds the engine's lock when the bank is a live one.
    void importSynthBank (const Bank_Program& bank, int count);

    void clearImportBuffer();
    const juce::MemoryBlock& getImportBuffer() const noexcept { return importBuffer; }
    int getNumImportRecords() const noexcept;

    // Moves the import buffer into the library (after emptying the library
    // unless append) and shows every record. Nothing happens, and false is
    // returned, when the buffer holds no whole record or the library would
    // pass LibraryFileFormat::maxRecords. The buffer keeps its records until
    // the next import.
    bool commitImport (bool append);

    // How many more records the library takes.
    int getRoomLeft() const noexcept;

    //==============================================================================
    // Other changes.

    // The library := the whole records that follow the header of a library
    // file image (duplicates kept, header and trailer not examined); then every
    // record is shown.
    void loadLibraryFileImage (const void* data, size_t size);

    // Names the program and appends it unless an identical record exists; then
    // rebuilds the view with the current filter and selects the new record's
    // row when it is one. Returns true when the record was appended; a full
    // library changes nothing.
    bool addProgram (const juce::String& name, const ProgramRecord& program);

    // Removes the selected record and rebuilds the view with the current
    // filter. False (nothing done) without a selected record.
    bool deleteSelected();

    // Removes every record and shows every record.
    void clearLibrary();

    //==============================================================================
    // Files.

    // Header, records and trailer; an empty library gives header and trailer
    // alone, so a cleared library is written as cleared.
    juce::MemoryBlock buildLibraryFileImage() const;

    // Writes the image through a temporary file (missing folders are made);
    // false when it could not be written, the old file then stays as it was.
    bool writeLibraryFile (const juce::File& file) const;

    //==============================================================================
    // The list's look; the page sets it once after construction.
    using Look = PillRowLook;

    void setLook (const Look& newLook);
    const Look& getLook() const noexcept { return look; }

    // Width of the row area (the scroll bar stands right of it).
    void setListWidth (int width);
    int getListWidth() const noexcept { return listWidth; }

    static constexpr int scrollBarWidth = 36;
    static constexpr int thumbWidth = 25;
    static constexpr int thumbHeight = 43;
    static constexpr int repeatIntervalMs = 200;

    //==============================================================================
    // Scrolling. A request equal to the previous one is ignored; any other is
    // clamped to 0 .. rows - visible rows.
    void setScrollPosition (int request);

    int getScrollPosition() const noexcept  { return scrollPosition; }
    int getFirstVisibleRow() const noexcept { return firstVisibleRow; }
    int getNumVisibleRows() const noexcept;
    bool isScrollBarShown() const noexcept;
    int getThumbTop() const noexcept        { return thumbTop; }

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

private:
    const juce::uint8* recordBytes (int record) const noexcept;
    juce::uint8* recordBytes (int record) noexcept;
    void rebuildRows();
    void resetScroll();
    void updateThumbTop();
    void paintRow (juce::Graphics&, int row, bool selected);
    void paintScrollBar (juce::Graphics&);
    int highestFirstRow() const noexcept;

    // Library state.
    juce::MemoryBlock libraryData;
    juce::MemoryBlock importBuffer;
    int filterMode = 0;
    int filterCategory = 0;
    juce::Array<int> rows;
    int selectedRow = -1;
    int selectedRecord = -1;
    std::array<int, numCategoryCounters> categoryCounts {};
    ListenerArray<VekFileListener> listeners;

    // The list.
    Look look;
    int listWidth = 242;
    int listHeight = 0;
    int scrollPosition = 0;
    int lastScrollRequest = 0;
    int firstVisibleRow = 0;
    int thumbTop = 0;
    float scrollScale = 1.0f;
    bool scrollUp = false;
    bool rowDrag = false, thumbDrag = false;
    juce::Point<int> pressPosition;
    juce::Image rowImage;
    juce::Image thumbImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekFile)
};
