#include "editor/EditorPanel.h"
#include "editor/Envel.h"
#include "support/GuiTestHelpers.h"
#include "support/HeadlessEditor.h"

#include <gtest/gtest.h>

// The envelope graph alone: its corner points, its handles and what a drag
// does to the four stage values.
namespace
{
    // Counts the graph's change messages as its owner page would receive them.
    struct Owner final : public juce::ChangeListener
    {
        explicit Owner (Envel& g) : graph (g) { graph.addChangeListener (this); }
        ~Owner() override { graph.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override { codes.push_back (graph.eventCode); }

        std::vector<int> take()
        {
            graph.dispatchPendingMessages();
            auto all = codes;
            codes.clear();
            return all;
        }

        Envel& graph;
        std::vector<int> codes;
    };

    struct Graph
    {
        Graph (float scale = 1.0f)
        {
            graph.scale = scale;
            graph.setBounds (0, 0, (int) (226 * scale), (int) (82 * scale));
        }

        void grab (int x, int y) { graph.mouseDown (mouseAt (graph, x, y)); }
        void moveTo (int x, int y) { graph.mouseDrag (dragAt (graph, x, y)); }

        Envel graph;
        Owner owner { graph };
    };
}

TEST (EnvelopeGraph, CornerPointsFollowTheStages)
{
    Graph g;
    const auto& e = g.graph;
    const float expectedX[] = { 16.0f, 27.339f, 38.677f, 76.472f, 87.811f };

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (e.pointX[(size_t) i], expectedX[i], 0.01f) << i;

    EXPECT_NEAR (e.pointY[2], 58.66f, 0.01f);
    EXPECT_FLOAT_EQ (e.pointY[0], 70.0f);
    EXPECT_FLOAT_EQ (e.pointY[1], 16.0f);

    // Every stage at its top: 48 pixels each, the sustain 6 below the peak.
    for (int stage = 0; stage < 4; ++stage)
        g.graph.setStage (stage, 127);
    EXPECT_NEAR (e.pointX[4], 16.0f + 3 * 48.0f + 100.0f * 48.0f / 127.0f, 0.01f);
    EXPECT_NEAR (e.pointY[2], 22.0f, 0.01f);

    // The outline is in component pixels.
    Graph big (1.5f);
    EXPECT_NEAR (big.graph.outline.getBounds().getRight(), 87.82f * 1.5f, 0.05f);
}

TEST (EnvelopeGraph, HandlesReactInsideTheirBoxes)
{
    struct Case { float scale; int x, y, handle; };
    const Case cases[] =
    {
        { 1.0f, 27, 16, Envel::attackPeak },
        { 1.0f, 34, 16, Envel::attackPeak },     // 27.34 + 7 = 34.34
        { 1.0f, 35, 16, Envel::noHandle },
        { 1.0f, 88, 70, Envel::releaseEnd },
        { 1.0f, 55, 58, Envel::decaySustainSegment },
        { 1.0f, 32, 58, Envel::decaySustainSegment },
        { 1.0f, 55, 66, Envel::noHandle },
        { 1.0f, 120, 40, Envel::noHandle },
        // At 1.5 the release box reaches 10.5 pixels around its corner (131.7, 105).
        { 1.5f, 142, 114, Envel::releaseEnd },
        { 1.5f, 122, 96, Envel::releaseEnd },
        { 1.5f, 143, 105, Envel::noHandle },
        { 1.5f, 131, 116, Envel::noHandle },
    };

    for (const auto& c : cases)
    {
        Graph g (c.scale);
        EXPECT_EQ (g.graph.handleAt ({ c.x, c.y }), c.handle) << c.scale << " (" << c.x << ", " << c.y << ")";
    }
}

TEST (EnvelopeGraph, DraggingTheAttackPeak)
{
    Graph g;
    g.grab (27, 16);
    g.moveTo (30, 16);
    EXPECT_EQ (g.graph.stageValues(), (std::array<int, 4> { 32, 30, 30, 30 }));
    EXPECT_EQ (g.graph.dragText, "32");
    EXPECT_EQ (g.owner.take(), std::vector<int> { Envel::dragEvent });

    // Far left stops at 0; once it rests there, moving further sends nothing.
    g.moveTo (-200, 16);
    EXPECT_EQ (g.graph.stageValues()[0], 0);
    EXPECT_EQ (g.owner.take().size(), 1u);
    g.moveTo (-250, 16);
    EXPECT_TRUE (g.owner.take().empty());

    // The release does nothing; the text stays until the next press.
    g.graph.mouseUp (mouseAt (g.graph, -250, 16));
    EXPECT_TRUE (g.graph.grabbing);
    g.grab (200, 5);
    EXPECT_FALSE (g.graph.grabbing);
}

TEST (EnvelopeGraph, DraggingTheSegmentMovesDecayAndSustain)
{
    Graph g;

    // Straight up 15 pixels: sustain + 10, decay unchanged.
    g.grab (55, 58);
    g.moveTo (55, 43);
    EXPECT_EQ (g.graph.stageValues(), (std::array<int, 4> { 30, 30, 40, 30 }));
    EXPECT_EQ (g.graph.dragText, "  , 40");
    EXPECT_EQ (g.owner.take().size(), 1u);

    // Diagonal: both change and both show.
    Graph d;
    d.grab (55, 58);
    d.moveTo (61, 52);
    EXPECT_EQ (d.graph.stageValues(), (std::array<int, 4> { 30, 34, 34, 30 }));
    EXPECT_EQ (d.graph.dragText, "34 , 34");
    EXPECT_TRUE (d.graph.decayChanged && d.graph.sustainChanged);
    EXPECT_FALSE (d.graph.attackChanged || d.graph.releaseChanged);

    // Sustain stops at 127 however far up.
    d.moveTo (61, -400);
    EXPECT_EQ (d.graph.stageValues()[2], 127);
}

TEST (EnvelopeGraph, TheReleaseHandleMovesOnlyTheRelease)
{
    Graph g;
    g.grab (88, 70);
    g.moveTo (103, 40);   // the vertical part means nothing to the release
    EXPECT_EQ (g.graph.stageValues(), (std::array<int, 4> { 30, 30, 30, 40 }));
    EXPECT_TRUE (g.graph.releaseChanged);
    EXPECT_FALSE (g.graph.sustainChanged);
}

TEST (EnvelopeGraph, ANewDragRemembersTheLastPosition)
{
    Graph g;
    g.grab (88, 70);
    g.moveTo (103, 70);
    ASSERT_EQ (g.graph.stageValues()[3], 40);
    g.owner.take();

    // The next grab starts at the moved corner; a first move at the old x
    // changes nothing sideways.
    const int cornerX = juce::roundToInt (g.graph.pointX[4]);
    g.grab (cornerX, 70);
    ASSERT_TRUE (g.graph.grabbing);
    g.moveTo (103, 70);
    EXPECT_EQ (g.graph.stageValues()[3], 40);
    EXPECT_TRUE (g.owner.take().empty());
}

TEST (EnvelopeGraph, RightClickOnlyReports)
{
    Graph g;
    g.graph.mouseDown (mouseAt (g.graph, 55, 58, rightButton));
    g.graph.mouseDrag (dragAt (g.graph, 90, 10, rightButton));
    EXPECT_EQ (g.graph.stageValues(), (std::array<int, 4> { 30, 30, 30, 30 }));
    EXPECT_EQ (g.owner.take(), std::vector<int> { Envel::rightClickEvent });

    // A press away from every handle grabs nothing.
    g.grab (200, 5);
    g.moveTo (150, 5);
    EXPECT_TRUE (g.owner.take().empty());
}

TEST (EnvelopeGraph, StagesSetWhileInactiveRepaintOnReactivation)
{
    Graph g;
    g.graph.setActive (false);
    g.graph.setStage (2, 100);
    EXPECT_TRUE (g.graph.repaintPending);
    EXPECT_NEAR (g.graph.pointY[2], 70.0f - 100.0f * 48.0f / 127.0f, 0.01f);
    g.graph.setActive (true);
    EXPECT_FALSE (g.graph.repaintPending);

    g.graph.setStage (7, 3);     // no such stage
    EXPECT_EQ (g.graph.stageValues(), (std::array<int, 4> { 30, 30, 100, 30 }));
}

// On the front panel: the value of a drag stays drawn after the release, but a
// program change takes it off, since it named the program before. The graph
// then looks like one that was never dragged.
TEST (EnvelopeGraph, AProgramChangeTakesTheDragValueOff)
{
    HeadlessEditor editor;
    auto& comp = editor.open();
    auto& graph = *comp.editorPanel->filterGraph;

    const auto untouchedLook = [&graph]
    {
        Envel reference;
        reference.scale = graph.scale;
        reference.setSize (graph.getWidth(), graph.getHeight());
        const auto stages = graph.stageValues();
        for (int stage = 0; stage < 4; ++stage)
            reference.setStage (stage, stages[(size_t) stage]);
        return paintToImage (reference);
    };

    const int peakX = (int) (graph.pointX[1] * graph.scale);
    const int peakY = (int) (graph.pointY[1] * graph.scale);
    graph.mouseDown (mouseAt (graph, peakX, peakY));
    graph.mouseDrag (dragAt (graph, peakX + 30, peakY));
    graph.mouseUp (mouseAt (graph, peakX + 30, peakY));
    dispatchQueuedMessages();
    comp.handleUpdateNowIfNeeded();
    ASSERT_TRUE (graph.grabbing);
    ASSERT_FALSE (samePixels (paintToImage (graph), untouchedLook(), graph.getLocalBounds()));

    editor.state().selectProgram (1, 7, false, false);
    comp.handleUpdateNowIfNeeded();

    EXPECT_FALSE (graph.grabbing);
    EXPECT_TRUE (samePixels (paintToImage (graph), untouchedLook(), graph.getLocalBounds()));
}
