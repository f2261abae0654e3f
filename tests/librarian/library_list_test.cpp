/*
 * Tests the library list, VekFile, by calling its mouse, wheel and timer handlers directly and
 * reading back its scroll position, first visible row, selection and listener events. ListFixture
 * builds an in-memory library file image of numbered records and loads it into a list laid out
 * like the LIBRARY page, with a Recorder attached as listener. Each test drives the fixture's
 * helpers and compares the results against numbers derived from 15 visible rows of 34 pixels. The
 * scroll range is the record count minus 15, so 100 records scroll from 0 to 85 and 20 records
 * from 0 to 5.
 */
#include <gtest/gtest.h>

#include "librarian/VekFile.h"
#include "support/GuiTestHelpers.h"

#include <utility>
#include <vector>

// The list is never put on the desktop: its mouse handlers get synthetic events.
namespace
{
    // Keeps every listener event in arrival order as (code, value) pairs, so tests can check the
    // last event or filter them.
    struct Recorder : public VekFileListener
    {
        void vekFileEvent (int code, int value) override { events.push_back ({ code, value }); }
        void vekFileDoubleClicked() override              { ++doubleClicks; }

        // Only the row-selection events, in order; tests compare these with an empty list or an
        // exact list.
        std::vector<std::pair<int, int>> selections() const
        {
            std::vector<std::pair<int, int>> out;
            for (auto e : events)
                if (e.first == vekFileRowSelected)
                    out.push_back (e);
            return out;
        }

        std::vector<std::pair<int, int>> events;
        int doubleClicks = 0;
    };

    // The list as the LIBRARY page lays it out: 15 rows of 34 pixels, rows
    // 302 wide, the scroll bar right of them. Record i has category i % 4.
    struct ListFixture
    {
        // Each record starts zeroed. Its first two bytes hold the index, low byte first, so
        // records stay distinct past 255, and its category byte cycles through 0 to 3. The bounds
        // give 15 rows of 34 pixels (510 high), with 32 pixels right of the 302-wide rows for the
        // scroll bar.
        explicit ListFixture (int records)
        {
            juce::MemoryBlock image;
            image.append (LibraryFileFormat::headerText, 13);
            for (int i = 0; i < records; ++i)
            {
                ProgramRecord r {};
                r[0] = (juce::uint8) i;
                r[1] = (juce::uint8) (i >> 8);
                r[programCategoryOffset] = (juce::uint8) (i % 4);
                writeProgramName (r.data(), "Program " + juce::String (i));
                image.append (r.data(), r.size());
            }

            list.setListWidth (302);
            list.setBounds (20, 10, 334, 15 * 34);
            list.loadLibraryFileImage (image.getData(), image.getSize());
            // The listener is added after loading, so the recorder sees no events from the load
            // itself.
            list.addListener (&recorder);
        }

        void press (int x, int y)   { list.mouseDown (mouseAt (list, x, y)); }
        void release (int x, int y) { list.mouseUp (mouseAt (list, x, y)); }
        void drag (int x, int y)    { list.mouseDrag (dragAt (list, x, y)); }

        // Always at (100, 100), inside the rows; in the tests below a negative delta scrolls down.
        void wheel (float deltaY)   { wheelAt (list, 100, 100, deltaY); }

        // A press on the scroll track well below (or above) the thumb.
        void pressTrack (bool below)
        {
            // Five pixels outside the thumb on either side; x 320 lies in the scroll bar's column.
            const int y = below ? list.getThumbTop() + VekFile::thumbHeight + 5 : list.getThumbTop() - 5;
            press (320, y);
        }

        VekFile list;
        Recorder recorder;
    };
}

//==============================================================================
TEST (LibraryList, HundredRowsScrollFrom0To85)
{
    ListFixture f (100);
    ASSERT_EQ (f.list.getNumVisibleRows(), 15);
    ASSERT_TRUE (f.list.isScrollBarShown());

    // The wheel moves one row per notch and stops at both ends.
    for (int i = 1; i <= 100; ++i)
    {
        f.wheel (-1.0f);
        // Each notch down adds one until 85 (100 records minus 15 visible) and then stays there.
        ASSERT_EQ (f.list.getScrollPosition(), juce::jmin (i, 85));
    }
    EXPECT_EQ (f.list.getFirstVisibleRow(), 85);
    // At the end, the thumb's bottom meets the 510-pixel track height.
    EXPECT_EQ (f.list.getThumbTop() + VekFile::thumbHeight, 510) << "the thumb ends at the bottom of the track";

    // A zero delta moves nothing.
    f.wheel (0.0f);
    EXPECT_EQ (f.list.getScrollPosition(), 85);

    for (int i = 1; i <= 100; ++i)
    {
        f.wheel (1.0f);
        ASSERT_EQ (f.list.getScrollPosition(), juce::jmax (85 - i, 0));
    }
    EXPECT_EQ (f.list.getFirstVisibleRow(), 0);
    EXPECT_EQ (f.list.getThumbTop(), 0);

    // Requests outside the range are clamped.
    const struct { int request; int position; } requests[] = { { 40, 40 }, { -3, 0 }, { 500, 85 }, { 84, 84 } };
    // Each request is paired with its clamped position: -3 gives 0, 500 gives 85, and values in
    // range are kept.
    for (const auto& r : requests)
    {
        f.list.setScrollPosition (r.request);
        EXPECT_EQ (f.list.getScrollPosition(), r.position) << r.request;
        EXPECT_EQ (f.list.getFirstVisibleRow(), r.position) << r.request;
    }
}

TEST (LibraryList, HoldingTheTrackRepeatsEvery200MsUntilRelease)
{
    ListFixture f (100);

    // The press itself scrolls one step before any timer tick, which is why the loop below starts
    // at tick 2.
    f.pressTrack (true);
    EXPECT_EQ (f.list.getScrollPosition(), 1);
    ASSERT_TRUE (f.list.isTimerRunning());
    EXPECT_EQ (f.list.getTimerInterval(), 200);

    for (int tick = 2; tick <= 90; ++tick)
    {
        f.list.timerCallback();
        // Tick n gives position n until it reaches 85 at tick 85; the last five ticks check that
        // it stays there.
        ASSERT_EQ (f.list.getScrollPosition(), juce::jmin (tick, 85));
    }

    f.release (320, 500);
    EXPECT_FALSE (f.list.isTimerRunning());
    EXPECT_EQ (f.list.getFirstVisibleRow(), 85);

    // Above the thumb it runs the other way.
    f.pressTrack (false);
    // From 85, the press above the thumb steps to 84 at once, and 100 ticks are more than enough
    // to reach 0.
    EXPECT_EQ (f.list.getScrollPosition(), 84);
    for (int tick = 0; tick < 100; ++tick)
        f.list.timerCallback();
    EXPECT_EQ (f.list.getScrollPosition(), 0);
    f.release (320, 0);
    EXPECT_FALSE (f.list.isTimerRunning());

    // A press on the thumb starts no repeat and no scroll.
    f.press (320, f.list.getThumbTop() + 20);
    // The press at thumbTop + 20 lands on the thumb, so nothing scrolls and no timer starts.
    EXPECT_FALSE (f.list.isTimerRunning());
    EXPECT_EQ (f.list.getScrollPosition(), 0);
    EXPECT_TRUE (f.recorder.selections().empty()) << "presses on the scroll bar select nothing";

    // A real timer drives it too.
    f.pressTrack (true);
    // At 200 ms per tick, position 3 needs two ticks after the press, about 400 ms. The 2000 ms
    // limit leaves slack, and the result is checked after release, not through pumpUntil's return
    // value.
    pumpUntil ([&] { return f.list.getScrollPosition() >= 3; }, 2000);
    f.release (320, 500);
    EXPECT_GE (f.list.getScrollPosition(), 3);
}

TEST (LibraryList, DraggingTheThumbCoversTheWholeRange)
{
    ListFixture f (100);
    // Grabs the thumb 20 pixels below its top while the position is 0.
    f.press (320, f.list.getThumbTop() + 20);

    // Drags past either end clamp to 0 or 85. 23 + 467 / 2 is y 256, which must give 42, half of
    // 85 rounded down.
    const struct { int y; int position; } drags[] =
    {
        { 600, 85 }, { 510, 85 }, { 0, 0 }, { 23, 0 }, { 23 + 467 / 2, 42 }, { -50, 0 },
    };

    for (const auto& d : drags)
    {
        f.drag (320, d.y);
        EXPECT_EQ (f.list.getScrollPosition(), d.position) << d.y;
    }
}

TEST (LibraryList, FifteenRowsOrFewerShowNoScrollBar)
{
    // 15 records exactly fill the 15 visible rows, so none of these counts need scrolling.
    for (int records : { 0, 1, 7, 15 })
    {
        SCOPED_TRACE (records);
        ListFixture f (records);
        EXPECT_FALSE (f.list.isScrollBarShown());

        f.wheel (-1.0f);
        f.list.setScrollPosition (5);
        EXPECT_EQ (f.list.getScrollPosition(), 0);
        EXPECT_EQ (f.list.getFirstVisibleRow(), 0);

        // Right of x 272 a press does nothing, not even on the track.
        for (int x : { 272, 273, 300, 320 })
        {
            // x 272 to 320 lies right of the selectable area, so no press there selects a row or
            // starts the repeat timer.
            f.press (x, 40);
            EXPECT_FALSE (f.list.isTimerRunning());
        }
        EXPECT_TRUE (f.recorder.selections().empty());
        EXPECT_EQ (f.list.getSelectedRow(), -1);

        // A press below the last row selects the last row.
        f.press (100, 500);
        // y 500 is in row 14, past the last record for 0, 1 and 7 records; with 15 records it is
        // the last row itself.
        if (records == 0)
        {
            EXPECT_EQ (f.list.getSelectedRow(), -1);
            EXPECT_EQ (f.list.getSelectedRecord(), -1);
            EXPECT_TRUE (f.recorder.selections().empty());
        }
        else
        {
            EXPECT_EQ (f.list.getSelectedRow(), records - 1);
            EXPECT_EQ (f.recorder.selections(), (std::vector<std::pair<int, int>> { { vekFileRowSelected, records - 1 } }));
        }
    }
}

TEST (LibraryList, APressOnAnEmptyListSelectsNothing)
{
    ListFixture f (0);

    // Before any layout too: nothing divides by zero.
    VekFile bare;
    // A list never laid out or loaded has no rows and no height, so the press and the scroll
    // request must neither select anything nor divide by a zero row count.
    bare.mouseDown (mouseAt (bare, 10, 10));
    bare.setScrollPosition (3);
    EXPECT_EQ (bare.getSelectedRow(), -1);
    EXPECT_EQ (bare.getScrollPosition(), 0);

    f.press (100, 0);
    // On an empty list, drags far below and above, the release and a double click move and select
    // nothing.
    f.drag (100, 900);
    f.drag (100, -20);
    f.release (100, 0);
    f.list.mouseDoubleClick (mouseAt (f.list, 100, 0));
    EXPECT_EQ (f.list.getSelectedRow(), -1);
    EXPECT_FALSE (f.list.hasSelectedRecord());
    EXPECT_EQ (f.list.getFirstVisibleRow(), 0);
    EXPECT_TRUE (f.recorder.selections().empty());

    // A filter that leaves no rows is an empty list as well.
    ListFixture filtered (10);
    // Records only have categories 0 to 3, so category 9 matches none of the 10.
    filtered.list.setFilterCategory (9);
    filtered.list.applyFilter (1);
    filtered.press (100, 50);
    EXPECT_EQ (filtered.list.getSelectedRecord(), -1);
    EXPECT_TRUE (filtered.recorder.selections().empty());
}

TEST (LibraryList, ClicksSelectRowsOfTheViewAndReportTheirRecords)
{
    ListFixture f (40);

    // Rows are 34 pixels high: y 33 is still row 0, y 34 starts row 1, and x 271 is the rightmost
    // pixel that still selects.
    const struct { int x; int y; int row; } presses[] =
    {
        { 1, 0, 0 }, { 100, 33, 0 }, { 100, 34, 1 }, { 271, 14 * 34 + 2, 14 },
    };

    for (const auto& p : presses)
    {
        f.press (p.x, p.y);
        EXPECT_EQ (f.list.getSelectedRow(), p.row) << p.y;
        EXPECT_EQ (f.recorder.events.back(), std::make_pair ((int) vekFileRowSelected, p.row));
    }

    // A press at x 0 does nothing.
    const auto before = f.recorder.events.size();
    f.press (0, 100);
    EXPECT_EQ (f.recorder.events.size(), before);

    // Scrolled and filtered: the row counts from the first visible row, the
    // record is that row's record.
    f.list.setFilterCategory (2);
    f.list.applyFilter (1);                       // records 2, 6, 10, ... (10 rows)
    // Applying the filter reports vekFileCountsChanged and clears the selection.
    EXPECT_EQ (f.recorder.events.back(), std::make_pair ((int) vekFileCountsChanged, 100));
    EXPECT_EQ (f.list.getSelectedRow(), -1);
    f.press (100, 3 * 34 + 5);
    // Row 3 of the filtered view is the fourth match: 2, 6, 10, 14.
    EXPECT_EQ (f.list.getSelectedRecord(), 14);

    f.list.applyFilter (0);
    f.list.setScrollPosition (20);
    f.press (100, 2 * 34 + 5);
    // With the first visible row at 20, a press on visible row 2 selects row 22; unfiltered, row
    // and record numbers are the same.
    EXPECT_EQ (f.list.getSelectedRow(), 22);
    EXPECT_EQ (f.list.getSelectedRecord(), 22);

    f.list.mouseDoubleClick (mouseAt (f.list, 100, 2 * 34 + 5));
    EXPECT_EQ (f.recorder.doubleClicks, 1);

    // selectRow outside the view does nothing.
    f.list.selectRow (40);
    // Valid rows are 0 to 39, so both calls are out of range and the selection stays at 22.
    f.list.selectRow (-1);
    EXPECT_EQ (f.list.getSelectedRow(), 22);
}

TEST (LibraryList, ARepeatedRequestIsIgnoredEvenAfterARebuild)
{
    ListFixture f (100);
    f.list.setScrollPosition (1);
    ASSERT_EQ (f.list.getFirstVisibleRow(), 1);

    // The rebuild resets the view and the scroll position to 0, while the list still remembers 1
    // as its last request.
    f.list.applyFilter (0);
    EXPECT_EQ (f.list.getFirstVisibleRow(), 0);
    EXPECT_EQ (f.list.getScrollPosition(), 0);

    // The same request again is dropped, so the view stays at row 0.
    f.list.setScrollPosition (1);
    EXPECT_EQ (f.list.getFirstVisibleRow(), 0);

    // The next notch moves on.
    f.wheel (-1.0f);
    // The wheel steps from the remembered 1 and lands on 2.
    EXPECT_EQ (f.list.getScrollPosition(), 2);
    EXPECT_EQ (f.list.getFirstVisibleRow(), 2);
}

TEST (LibraryList, DraggingARowPastAnEdgeMovesTheFirstRowOnly)
{
    ListFixture f (20);
    f.press (100, 10);
    ASSERT_EQ (f.list.getSelectedRow(), 0);

    // With 20 records the first row can go up to 5; dragging below the list moves it there but
    // leaves the scroll position at 0.
    for (int i = 0; i < 10; ++i)
        f.drag (100, 600);
    EXPECT_EQ (f.list.getFirstVisibleRow(), 5);
    EXPECT_EQ (f.list.getScrollPosition(), 0);

    // Dragging back inside the list does not move the view.
    f.drag (100, 200);
    EXPECT_EQ (f.list.getFirstVisibleRow(), 5);

    for (int i = 0; i < 10; ++i)
        f.drag (100, -1);
    EXPECT_EQ (f.list.getFirstVisibleRow(), 0);
    // The pressed row stays selected through the whole drag.
    EXPECT_EQ (f.list.getSelectedRow(), 0);
}

TEST (LibraryList, PaintsTheSelectedRowAndTheThumb)
{
    const auto render = [] (VekFile& list)
    {
        // The image starts transparent, so every pixel checked below was painted by paint().
        juce::Image image (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
        juce::Graphics g (image);
        list.paint (g);
        return image;
    };

    // Pixels of the area that differ from the colour.
    const auto differing = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        return countPixels (image, area, [colour] (juce::Colour c) { return c != colour; });
    };

    // The expected fills: the list background, an unselected row pill and the selected row pill.
    const juce::Colour background (0xff373535), pill (0xff3b3b43), selectedPill (0xff7b7f95);

    ListFixture many (100);
    many.list.selectRow (1);
    auto image = render (many.list);

    // Inside the pills, right of the texts.
    EXPECT_EQ (image.getPixelAt (260, 27), pill);
    EXPECT_EQ (image.getPixelAt (260, 34 + 27), selectedPill);
    EXPECT_EQ (image.getPixelAt (150, 34 + 1), background) << "the gap between pills";
    // x 316 is in the scroll bar's column, and y 20 is near the top of the track, where the thumb
    // sits at position 0.
    EXPECT_NE (image.getPixelAt (304 + 12, 20), background) << "the thumb at the top of the track";
    // Text drawn over a pill makes some pixels in each area differ from the pill's fill; the
    // thresholds only prove that something was drawn there.
    EXPECT_GT (differing (image, { 3, 8, 30, 14 }, pill), 5) << "the row number";
    EXPECT_GT (differing (image, { 44, 8, 120, 16 }, pill), 20) << "the name";
    EXPECT_GT (differing (image, { 200, 12, 82, 14 }, pill), 5) << "the category";
    EXPECT_GT (differing (image, { 44, 34 + 8, 120, 16 }, selectedPill), 20) << "the selected row's name";

    ListFixture few (15);
    image = render (few.list);
    // With 15 records there is no scroll bar, so the same spot shows bare background, while row 14
    // still has its pill.
    EXPECT_EQ (image.getPixelAt (304 + 12, 20), background);
    EXPECT_EQ (image.getPixelAt (260, 14 * 34 + 27), pill);
}
