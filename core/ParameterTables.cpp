#include "ParameterTables.h"

namespace
{
    struct ParameterRow
    {
        juce::int16 nrpn;
        juce::int16 maximum;
        juce::int16 displayType;
    };

    // Indices 0..110, the parameters the synth's front panel and sequencer
    // page edit: the NRPN number the synth uses for each, its highest value
    // and its display type. Every minimum is 0 except the tempo's.
    constexpr ParameterRow namedRows[] =
    {
        {   0, 120,  778 }, //   0 "OSC1 FREQ"
        {   1, 100,  888 }, //   1 "OSC1 Fine Tune"
        {   2, 103,    2 }, //   2 "OSC1 Shape"
        {   3, 127,  222 }, //   3 "OSC1 Glide"
        {   4,   1,  333 }, //   4 "OSC1 Kbd On/Off"
        { 114, 127,  222 }, //   5 "Sub OSC 1"
        {   5, 120,  778 }, //   6 "OSC2 FREQ"
        {   6, 100,  888 }, //   7 "OSC2 Fine Tune"
        {   7, 103,    2 }, //   8 "OSC2 Shape"
        {   8, 127,  222 }, //   9 "OSC2 Glide"
        {   9,   1,  333 }, //  10 "OSC2 Kbd On/Off"
        { 115, 127,  222 }, //  11 "Sub OSC 2"
        {  10,   1,  333 }, //  12 "Sync Osc 2->1"
        {  11,   3,   11 }, //  13 "Glide Mode"
        {  12,   5,  222 }, //  14 "OSC Slop"
        {  93,  12,   93 }, //  15 "P-Bend Range"
        {  13, 127,  222 }, //  16 "OSC 1->2 Mix"
        {  14, 127,  222 }, //  17 "Noise Level"
        { 116, 127,  222 }, //  18 "FeedBk Vol"
        { 110, 127,  222 }, //  19 "FeedBk Gain"
        {  15, 164,  222 }, //  20 "Flt Freq"
        {  16, 127,  222 }, //  21 "Resonance"
        {  17, 127,  222 }, //  22 "Flt Kbd Amt"
        {  18, 127,  222 }, //  23 "Flt Audio Mod"
        {  19,   1,  333 }, //  24 "Flter Poles"
        {  20, 254,  555 }, //  25 "Flt Env Amount"
        {  21, 127,  222 }, //  26 "Flt Vel Amount"
        {  22, 127,  222 }, //  27 "Flt Env Delay"
        {  23, 127,  222 }, //  28 "Flt Env Attack"
        {  24, 127,  222 }, //  29 "Flt Env Decay"
        {  25, 127,  222 }, //  30 "Flt Env Sustain"
        {  26, 127,  222 }, //  31 "Flt Env Release"
        {  27, 127,  222 }, //  32 "VCA Level"
        {  30, 127,  222 }, //  33 "VCA Env Amount"
        {  31, 127,  222 }, //  34 "VCA Vel Amount"
        {  32, 127,  222 }, //  35 "VCA Env Delay"
        {  33, 127,  222 }, //  36 "VCA Env Attack"
        {  34, 127,  222 }, //  37 "VCA Env Decay"
        {  35, 127,  222 }, //  38 "VCA Env Sustain"
        {  36, 127,  222 }, //  39 "VCA Env Release"
        {  28, 127,  222 }, //  40 "Pan Spread"
        {  29, 127,  222 }, //  41 "Program Volume"
        {  37, 166,   37 }, //  42 "LFO 1 Freq"
        {  38,   4,   38 }, //  43 "LFO 1 Shape"
        {  39, 127,  222 }, //  44 "LFO 1 Amount"
        {  40,  47,  400 }, //  45 "LFO 1 Mod Dest"
        {  41,   1,  333 }, //  46 "LFO 1 Key Sync"
        {  42, 166,   37 }, //  47 "LFO 2 Freq"
        {  43,   4,   38 }, //  48 "LFO 2 Shape"
        {  44, 127,  222 }, //  49 "LFO 2 Amount"
        {  45,  47,  400 }, //  50 "LFO 2 Mod Dest"
        {  46,   1,  333 }, //  51 "LFO 2 Key Sync"
        {  47, 166,   37 }, //  52 "LFO 3 Freq"
        {  48,   4,   38 }, //  53 "LFO 3 Shape"
        {  49, 127,  222 }, //  54 "LFO 3 Amount"
        {  50,  47,  400 }, //  55 "LFO 3 Mod Dest"
        {  51,   1,  333 }, //  56 "LFO 3 Key Sync"
        {  52, 166,   37 }, //  57 "LFO 4 Freq"
        {  53,   4,   38 }, //  58 "LFO 4 Shape"
        {  54, 127,  222 }, //  59 "LFO 4 Amount"
        {  55,  47,  400 }, //  60 "LFO 4 Mod Dst"
        {  56,   1,  333 }, //  61 "LFO 4 Key Sync"
        {  57,  47,  400 }, //  62 "Env 3 Mod Dst"
        {  58, 254,  555 }, //  63 "Env 3 Amount"
        {  59, 127,  222 }, //  64 "Env 3 Vel Amount"
        {  60, 127,  222 }, //  65 "Env 3 Delay"
        {  61, 127,  222 }, //  66 "Env 3 Attack"
        {  62, 127,  222 }, //  67 "Env 3 Decay"
        {  63, 127,  222 }, //  68 "Env 3 Sustain"
        {  64, 127,  222 }, //  69 "Env 3 Release"
        {  98,   1,  333 }, //  70 "Repeat Mode"
        {  65,  22,   65 }, //  71 "Mod 1 Source"
        {  66, 254,  555 }, //  72 "Mod 1 Amount"
        {  67,  47,  400 }, //  73 "Mod 1 Dest"
        {  68,  22,   65 }, //  74 "Mod 2 Source"
        {  69, 254,  555 }, //  75 "Mod 2 Amount"
        {  70,  47,  400 }, //  76 "Mod 2 Dest"
        {  71,  22,   65 }, //  77 "Mod 3 Source"
        {  72, 254,  555 }, //  78 "Mod 3 Amount"
        {  73,  47,  400 }, //  79 "Mod 3 Dest"
        {  74,  22,   65 }, //  80 "Mod 4 Source"
        {  75, 254,  555 }, //  81 "Mod 4 Amount"
        {  76,  47,  400 }, //  82 "Mod 4 Dest"
        {  81, 254,  555 }, //  83 "Mod Wheel Amt"
        {  82,  47,  400 }, //  84 "Mod Wheel Dest"
        {  83, 254,  555 }, //  85 "Pressure Amt"
        {  84,  47,  400 }, //  86 "Pressure Dest"
        {  85, 254,  555 }, //  87 "Breath Amnt"
        {  86,  47,  400 }, //  88 "Breath Dest"
        {  87, 254,  555 }, //  89 "Velocity Amnt"
        {  88,  47,  400 }, //  90 "Velocity Dest"
        {  89, 254,  555 }, //  91 "Foot Cntr Amt"
        {  90,  47,  400 }, //  92 "Foot Cntr Dest"
        {  95,   4,   95 }, //  93 "Unison Mode"
        {  96,   5,   96 }, //  94 "Unison Assign"
        {  99,   1,  333 }, //  95 "Unison ON/OFF"
        { 111, 127,  111 }, //  96 "PushIt Sw Note"
        { 112, 127,  222 }, //  97 "PushIt Sw Velocity"
        { 113,   2,  113 }, //  98 "PushIt Sw Mode"
        {  94, 127,    0 }, //  99 —
        { 101, 127,    0 }, // 100 —
        {  91, 250,  444 }, // 101 "BPM Tempo", minimum 30
        {  92,  12,   92 }, // 102 "Clock Divide"
        {  97,  14,   97 }, // 103 "Arp Mode"
        { 100,   1,  333 }, // 104 "Arp On/Off"
        {  94,   5,   94 }, // 105 "Seq Trigger"
        { 101,   1,  333 }, // 106 "Seq On/Off"
        {  77,  47,  400 }, // 107 "Seq 1 Dest"
        {  78,  48, 4008 }, // 108 "Seq 2 Dest"
        {  79,  47,  400 }, // 109 "Seq 3 Dest"
        {  80,  48, 4010 }, // 110 "Seq 4 Dest"
    };

    constexpr int numNamedRows = (int) (sizeof (namedRows) / sizeof (namedRows[0]));
    static_assert (numNamedRows == 111, "one row for each index 0..110");

    constexpr int tempoIndex = 101;
    constexpr int tempoMinimum = 30;

    template <typename Table>
    int lookUp (const Table& table, int index) noexcept
    {
        return juce::isPositiveAndBelow (index, (int) table.size()) ? (int) table[(size_t) index] : 0;
    }
}

int ParameterTables::getMin (int index) const noexcept           { return lookUp (minTable, index); }
int ParameterTables::getMax (int index) const noexcept           { return lookUp (maxTable, index); }
int ParameterTables::getDisplayType (int index) const noexcept   { return lookUp (displayTypeTable, index); }
int ParameterTables::getNrpn (int index) const noexcept          { return lookUp (nrpnTable, index); }

int ParameterTables::limitToRange (int index, int value) const noexcept
{
    if (juce::isPositiveAndBelow (index, numIndices))
        return juce::jlimit (getMin (index), getMax (index), value);

    return juce::jlimit (0, 255, value);
}

int ParameterTables::indexForNrpn (int nrpn) const noexcept
{
    if (juce::isPositiveAndBelow (nrpn, 200))
        return nrpnToIndex[(size_t) nrpn];

    if (nrpn >= 200 && nrpn < 380)
        return nrpnToIndex[(size_t) (nrpn - 200)] + 200;

    return -1;
}

void buildParameterTables (ParameterTables& t)
{
    // 1. Defaults: 0..127, sent on the NRPN equal to the index, shown as a number.
    for (int i = 0; i < ParameterTables::numIndices; ++i)
    {
        t.minTable[(size_t) i] = 0;
        t.maxTable[(size_t) i] = 127;
        t.nrpnTable[(size_t) i] = (juce::int16) i;
        t.displayTypeTable[(size_t) i] = DisplayType::plain;
    }

    // 2. Display types of indices 0..114 (111..114 stay plain numbers).
    for (int i = 0; i < numNamedRows; ++i)
        t.displayTypeTable[(size_t) i] = namedRows[i].displayType;

    // 3. Sequencer steps: track 1 reaches 127, tracks 2..4 (and 184) stop at 126.
    for (int i = 120; i <= 184; ++i)
    {
        t.maxTable[(size_t) i] = (juce::int16) (i <= 135 ? 127 : 126);
        t.displayTypeTable[(size_t) i] = DisplayType::seqStep;
    }

    // 4. Tempo minimum, maxima and NRPN numbers of indices 0..110
    //    (111..119 keep NRPN = index and maximum 127).
    t.minTable[(size_t) tempoIndex] = tempoMinimum;

    for (int i = 0; i < numNamedRows; ++i)
    {
        t.maxTable[(size_t) i] = namedRows[i].maximum;
        t.nrpnTable[(size_t) i] = namedRows[i].nrpn;
    }

    // 5. Reverse table: identity, then each NRPN number used by indices
    //    0..110 points back at its index. Walking the indices in order writes
    //    NRPN 94 and 101 twice (99 then 105, 100 then 106), so the named
    //    sequencer parameters stand. Indices 111..119 are not written, so
    //    NRPN 111..116 keep addressing the named parameters that the synth
    //    sends on them (96, 97, 98, 5, 11, 18).
    for (int n = 0; n < ParameterTables::numNrpns; ++n)
        t.nrpnToIndex[(size_t) n] = (juce::uint8) n;

    for (int i = 0; i < numNamedRows; ++i)
        t.nrpnToIndex[(size_t) namedRows[i].nrpn] = (juce::uint8) i;
}

const ParameterTables& getParameterTables()
{
    static const ParameterTables tables = []
    {
        ParameterTables built;
        buildParameterTables (built);
        return built;
    }();

    return tables;
}
