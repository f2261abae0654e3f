#pragma once

// The scrolling arithmetic of the librarian's row lists (the LIBRARY list, the
// PRESET BANK list and the bank page's grid): which rows fit, how far the list
// may scroll, where the thumb stands on its strip, what a press on the strip,
// a thumb drag, a drag past an edge and a wheel notch ask for. Each list keeps
// its own state and decides when to repaint; these functions only compute.

#include <juce_gui_basics/juce_gui_basics.h>

namespace RowScroller
{
    // Whole rows that fit in the height; 0 for a row height of 0 or less.
    int visibleRows (int height, int rowHeight) noexcept;

    // The last first row that still fills the list; never below 0.
    int maxFirstRow (int rowCount, int visibleRows) noexcept;

    // A first row kept on a row of the list and no later than maxFirst; 0 for
    // an empty list.
    int clampFirstRow (int row, int rowCount, int maxFirst) noexcept;

    // A request to scroll to a first row. The scroll value := the request
    // kept within 0 .. maxFirst, so the thumb never leaves its track. A request
    // equal to the last one moves nothing more and gives false; any other is
    // remembered, the first row follows it and true is given (the list then
    // repaints).
    bool takeScrollRequest (int request, int rowCount, int maxFirst,
                            int& scrollValue, int& lastRequest, int& firstRow) noexcept;

    // Rows per pixel of thumb travel on a strip of that height; 0 when the
    // thumb cannot travel (the thumb is as tall as the strip or taller).
    // Negative when every row fits: no thumb is shown then.
    float rowsPerPixel (int rowCount, int visibleRows, int stripHeight, int thumbLength) noexcept;

    // The thumb's top for that first row; 0 when the list does not scroll.
    int thumbTop (int scrollValue, float rowsPerPixel) noexcept;

    // A press on the scroll strip: on the thumb (strictly inside it), above
    // it, below it, or on its top or bottom edge.
    enum class StripPress { thumb, above, below, edge };
    StripPress pressOnStrip (int y, int thumbTop, int thumbLength) noexcept;

    // The row step of a press on the strip above (-1) or below (+1) the
    // thumb, which the list repeats while the mouse is held; 0 otherwise.
    int repeatStep (StripPress press) noexcept;

    // A wheel notch: one row down (+1) for a wheel turned towards the user,
    // one row up (-1) for one turned away, 0 for no vertical turn.
    int wheelStep (const juce::MouseWheelDetails& wheel) noexcept;

    // A row drag that left the list: +1 below its bottom (y > height), -1
    // above its top (y < 0), 0 inside.
    int edgeStep (int y, int height) noexcept;

    // The first row after one edge step: down stays inside the list, up stops
    // at the first row.
    int firstRowAfterEdgeStep (int firstRow, int step, int rowCount, int maxFirst) noexcept;

    // The thumb dragged to a y: the track it travels (the visible rows' height
    // less the thumb; 0 or less, nothing to drag along), the rows per pixel of
    // that track and the pointer's place on it. The grip is how far below the
    // pointer the place is counted from; past the end of the track the place
    // lies a pixel beyond it, so the end reaches the last first row.
    struct ThumbDrag
    {
        int track = 0;
        float rowsPerPixel = 0.0f;
        int position = 0;

        // The first row for the place, the float way.
        int firstRow() const noexcept { return (int) ((float) position * rowsPerPixel); }
    };

    ThumbDrag dragThumb (int y, int grip, int rowCount, int visibleRows, int rowHeight, int thumbLength) noexcept;
}
