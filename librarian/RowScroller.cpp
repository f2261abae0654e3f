/*
 * Pure arithmetic for scrolling a row list: each function takes the list's sizes and current state
 * and returns a number or a classification, and none of them touches a component. A list gets
 * visibleRows and maxFirstRow from its height. It passes scroll requests through
 * takeScrollRequest, which clamps them and drops repeats, and places its thumb with rowsPerPixel
 * and thumbTop. Presses on the strip, wheel notches, drags past an edge and thumb drags each
 * become a row step or a first row here.
 */
#include "librarian/RowScroller.h"

namespace RowScroller
{
    int visibleRows (int height, int rowHeight) noexcept
    {
        // Integer division floors: a height of 95 with rows of 20 gives 4, and the partly shown
        // fifth row is not counted.
        return rowHeight > 0 ? height / rowHeight : 0;
    }

    int maxFirstRow (int rowCount, int visible) noexcept
    {
        return juce::jmax (0, rowCount - visible);
    }

    int clampFirstRow (int row, int rowCount, int maxFirst) noexcept
    {
        // min first, then max: an empty list gives 0, never an inverted range.
        return juce::jmax (0, juce::jmin (row, rowCount - 1, maxFirst));
    }

    bool takeScrollRequest (int request, int rowCount, int maxFirst,
                            int& scrollValue, int& lastRequest, int& firstRow) noexcept
    {
        // Example: with maxFirst 10, a request of 14 gives a scroll value of 10 and a request of
        // -3 gives 0. The scroll value is written even when the request repeats.
        const int clamped = juce::jlimit (0, maxFirst, request);
        scrollValue = clamped;

        // The unclamped request is compared, so requests of 14 and then 15 with maxFirst 10 both
        // count as new, although the first row stays at 10.
        if (request == lastRequest)
            return false;

        lastRequest = request;
        firstRow = clampFirstRow (clamped, rowCount, maxFirst);
        return true;
    }

    float rowsPerPixel (int rowCount, int visible, int stripHeight, int thumbLength) noexcept
    {
        const int travel = stripHeight - thumbLength;
        // Example: 100 rows, 10 visible, a strip of 200 and a thumb of 40 give 90 / 160 = 0.5625
        // rows per pixel.
        return travel > 0 ? (float) (rowCount - visible) / (float) travel : 0.0f;
    }

    int thumbTop (int scrollValue, float ratio) noexcept
    {
        // The inverse of the ratio: a scroll value of 45 at 0.5625 puts the thumb top at pixel 80.
        return ratio > 0.0f ? (int) ((float) scrollValue / ratio) : 0;
    }

    StripPress pressOnStrip (int y, int top, int thumbLength) noexcept
    {
        // The comparisons are strict, so a y exactly at top or at top + thumbLength falls through
        // to edge.
        if (y > top && y < top + thumbLength)
            return StripPress::thumb;

        if (y < top)
            return StripPress::above;

        if (y > top + thumbLength)
            return StripPress::below;

        return StripPress::edge;
    }

    int repeatStep (StripPress press) noexcept
    {
        return press == StripPress::above ? -1 : press == StripPress::below ? 1 : 0;
    }

    int wheelStep (const juce::MouseWheelDetails& wheel) noexcept
    {
        if (wheel.deltaY < 0.0f)
            return 1;

        if (wheel.deltaY > 0.0f)
            return -1;

        return 0;
    }

    int edgeStep (int y, int height) noexcept
    {
        if (y > height)
            return 1;

        if (y < 0)
            return -1;

        return 0;
    }

    int firstRowAfterEdgeStep (int firstRow, int step, int rowCount, int maxFirst) noexcept
    {
        // Only the downward step is clamped, and it always adds exactly 1; an upward step from row
        // 0 stays at 0.
        return step > 0 ? clampFirstRow (firstRow + 1, rowCount, maxFirst)
                        : juce::jmax (0, firstRow + step);
    }

    ThumbDrag dragThumb (int y, int grip, int rowCount, int visible, int rowHeight, int thumbLength) noexcept
    {
        ThumbDrag drag;
        // The track is measured from the visible rows' height, not from the strip height that
        // rowsPerPixel uses.
        drag.track = rowHeight * visible - thumbLength;

        if (drag.track <= 0)
            return drag;

        drag.rowsPerPixel = (float) (rowCount - visible) / (float) drag.track;
        drag.position = juce::jmax (0, y - grip);

        // Example: with a track of 160 at 0.5625, the position becomes 161, and 161 * 0.5625 =
        // 90.56 truncates to 90. The extra pixel keeps float rounding from landing one row short
        // of the last first row.
        if (drag.position > drag.track)
            drag.position = drag.track + 1;

        return drag;
    }
}
