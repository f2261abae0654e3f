#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Display-type codes: how ParDes::getValueText words a value of a program
// parameter. The numbers are the codes the tables hold; any code not listed
// here is worded as a plain decimal number.
namespace DisplayType
{
    constexpr int plain              = 0;
    constexpr int oscShape           = 2;
    constexpr int glideMode          = 11;
    constexpr int lfoFrequency       = 37;
    constexpr int lfoShape           = 38;
    constexpr int modSource          = 65;
    constexpr int clockDivide        = 92;
    constexpr int bendRange          = 93;
    constexpr int seqTrigger         = 94;
    constexpr int unisonMode         = 95;
    constexpr int unisonAssign       = 96;
    constexpr int arpMode            = 97;
    constexpr int pushItNote         = 111;
    constexpr int pushItMode         = 113;
    constexpr int level              = 222;
    constexpr int onOff              = 333;
    constexpr int modDestination     = 400;
    constexpr int tempo              = 444;
    constexpr int bipolar            = 555;
    constexpr int seqStep            = 567;
    constexpr int oscFrequency       = 778;
    constexpr int fineTune           = 888;
    constexpr int seq2Destination    = 4008;
    constexpr int seq4Destination    = 4010;
}

// Minimum, maximum, display type and NRPN number of every program-parameter
// index (the byte position in a program record), and the reverse table from a
// received NRPN number to the index. Filled once by buildParameterTables and
// only read afterwards, so any thread may read it without a lock.
struct ParameterTables
{
    static constexpr int numIndices = 200;
    static constexpr int numNrpns   = 256;

    std::array<juce::int16, numIndices> minTable {};
    std::array<juce::int16, numIndices> maxTable {};
    std::array<juce::int16, numIndices> displayTypeTable {};
    std::array<juce::int16, numIndices> nrpnTable {};
    std::array<juce::uint8, numNrpns> nrpnToIndex {};

    // Each gives 0 for an index outside 0..199.
    int getMin (int index) const noexcept;
    int getMax (int index) const noexcept;
    int getDisplayType (int index) const noexcept;
    int getNrpn (int index) const noexcept;

    // The value kept inside the field of an index: between the minimum and
    // the maximum for 0..199, inside a byte for the record's other bytes. The
    // synth's NRPN data words are 14 bits and a host may ask for any value:
    // either is limited, never wrapped into the byte.
    int limitToRange (int index, int value) const noexcept;

    // The index that a received NRPN number addresses: below 200 the reverse
    // table's entry; 200..379 the entry for n - 200, plus 200; -1 for 380
    // and above (the synth's global parameters, not part of a program) and
    // for negative numbers.
    int indexForNrpn (int nrpn) const noexcept;
};

// Fills every table from scratch (the engine calls this once at start).
void buildParameterTables (ParameterTables& tables);

// A process-wide copy, built on first use, for code that has no engine.
const ParameterTables& getParameterTables();
