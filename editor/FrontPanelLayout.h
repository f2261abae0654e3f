#pragma once

#include <array>

class VekCont;
struct ParameterTables;

// The look and behaviour of a parameter control.
namespace VekContStyle
{
    constexpr int menuField        = 0;     // value text in a box, chosen from a menu
    constexpr int ledSwitch        = 1;     // lamp at the left, caption to its right
    constexpr int knob             = 3;     // knob, value text and caption below
    constexpr int centredLedSwitch = 101;   // lamp centred, caption below
}

// What a front-panel change message asks MainComp for: the pop-up of section
// (changeCode - firstSection). Codes below it ask for nothing.
namespace EditorSectionCode
{
    constexpr int firstSection = 100;
}

// The front panel's layout table, which the pop-up section panel repeats row
// for row. Geometry is in the 1191 x 700 design; y is the layout point, 16
// below the control's top edge. Ranges are not part of a row: they come from
// the parameter tables, which hold the synth's own limits.
namespace FrontPanelLayout
{
    constexpr int numControls = 115;    // one per parameter number 0..114
    constexpr int numRows = 109;        // parameters 0..98 and 101..110
    constexpr int numSections = 10;
    constexpr int noSection = -1;

    struct Row
    {
        int param;
        const char* caption;
        int x, y, w, h;
        int style;          // VekContStyle
        int displayType;    // DisplayType
        int section;        // 0..9, or noSection for the sequencer destinations
    };

    struct Section
    {
        const char* caption;
        int x, y, w, h;
    };

    const std::array<Row, numRows>& rows();
    const std::array<Section, numSections>& sections();

    // Base rectangle of the envelope graph of section 0, 1 or 2 on the front panel.
    constexpr int graphX = 362, graphWidth = 226, graphHeight = 82;
    constexpr std::array<int, 3> graphY { 170, 333, 496 };

    // The four controls (attack, decay, sustain, release) that graph 0, 1 or 2
    // stands for; the delays have no point on the graphs.
    constexpr std::array<int, 3> firstStageParam { 28, 36, 66 };

    // Graph 0..2 and stage 0..3 of an envelope parameter; false for any other.
    bool envelopeStageOf (int param, int& graph, int& stage) noexcept;

    // Runs VekCont::setup for every row on controls[row.param], with the range of
    // that parameter from the tables, then sets the control's group.
    void applyTo (const std::array<VekCont*, numControls>& controls, const ParameterTables& tables);
}
