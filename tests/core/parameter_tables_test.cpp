/*
 * Checks the parameter tables returned by getParameterTables against expectations written out
 * independently of them. It covers the NRPN-to-index reverse table and the index to NRPN to index
 * round trip for every named parameter. It also covers how received NRPNs resolve, the min, max,
 * display type and NRPN of selected indices, and the display type of every index. Lookups outside
 * the tables must give zero, and buildParameterTables must fully rewrite an object already holding
 * other values. Expected values come from compact descriptions, such as runs of exceptions and
 * groups by kind, so a failure names the NRPN or index that differs.
 */
#include <gtest/gtest.h>

#include "core/ParDes.h"
#include "core/ParameterTables.h"

#include <vector>

namespace
{
    // Every check reads the tables from getParameterTables through this one shorthand.
    const ParameterTables& tables() { return getParameterTables(); }

    // The reverse table written out: NRPN first..last address firstIndex..;
    // every NRPN number not listed addresses the index of the same number.
    struct NrpnRun { int firstNrpn, lastNrpn, firstIndex; };

    // Each run maps consecutive NRPNs to consecutive indices: {15, 27, 20} sends NRPN 15 to index
    // 20 and NRPN 27 to index 32, and a one-entry run such as {114, 114, 5} sends 114 to 5. The
    // runs cover 5..101 and 110..116 without overlap, so 0..4, 102..109 and 117..255 keep their
    // own number.
    const NrpnRun reverseExceptions[] =
    {
        {   5,   9,   6 }, {  10,  12,  12 }, {  13,  14,  16 }, {  15,  27,  20 },
        {  28,  29,  40 }, {  30,  36,  33 }, {  37,  64,  42 }, {  65,  76,  71 },
        {  77,  80, 107 }, {  81,  90,  83 }, {  91,  91, 101 }, {  92,  92, 102 },
        {  93,  93,  15 }, {  94,  94, 105 }, {  95,  95,  93 }, {  96,  96,  94 },
        {  97,  97, 103 }, {  98,  98,  70 }, {  99,  99,  95 }, { 100, 100, 104 },
        { 101, 101, 106 }, { 110, 110,  19 }, { 111, 111,  96 }, { 112, 112,  97 },
        { 113, 113,  98 }, { 114, 114,   5 }, { 115, 115,  11 }, { 116, 116,  18 },
    };
}

TEST (ParameterTables, ReverseTableIsIdentityExceptTheWrittenOutEntries)
{
    // Every one of the 256 entries starts as the identity; the runs then overwrite their ranges.
    std::vector<int> expected (256);

    for (int n = 0; n < 256; ++n)
        expected[(size_t) n] = n;

    // The offset from firstNrpn walks along the run: for {37, 64, 42}, NRPN 55 expects 42 + 18 =
    // 60.
    for (const auto& run : reverseExceptions)
        for (int n = run.firstNrpn; n <= run.lastNrpn; ++n)
            expected[(size_t) n] = run.firstIndex + (n - run.firstNrpn);

    // Compared as int so a failure prints numbers, and the streamed NRPN names the entry that
    // differs.
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ ((int) tables().nrpnToIndex[(size_t) n], expected[(size_t) n]) << "NRPN " << n;
}

// Only indices with a host name must round trip. Unnamed ones are skipped because some share an
// NRPN with a named index (99 and 105 both send 94), and receiving that NRPN can give back only
// one of them.
TEST (ParameterTables, EveryNamedIndexRoundTripsThroughItsNrpn)
{
    // Counting the checked indices makes the test fail if names vanish and the loop checks fewer
    // than expected.
    int named = 0;

    for (int index = 0; index < ParameterTables::numIndices; ++index)
    {
        if (ParDes::getParameterName (index).isEmpty())
            continue;

        ++named;
        EXPECT_EQ (tables().indexForNrpn (tables().getNrpn (index)), index) << "index " << index;
    }

    // 0..98 and 101..110 on the panels, 120..183 the sequencer steps.
    EXPECT_EQ (named, 99 + 10 + 64);
}

// Sending maps both indices of a pair to one NRPN; receiving that NRPN gives the index that has a
// host name, 105 for 94 and 106 for 101.
TEST (ParameterTables, SharedNrpnNumbersSendBothAndReceiveTheNamedIndex)
{
    EXPECT_EQ (tables().getNrpn (99), 94);
    EXPECT_EQ (tables().getNrpn (105), 94);
    EXPECT_EQ (tables().getNrpn (100), 101);
    EXPECT_EQ (tables().getNrpn (106), 101);

    EXPECT_EQ (tables().indexForNrpn (94), 105);
    EXPECT_EQ (tables().indexForNrpn (101), 106);
}

// NRPNs 200..379 reuse the reverse table for the number minus 200 and add 200 back. For example,
// 255 goes through entry 55, which the run {37, 64, 42} makes 60, giving 260. NRPNs of 380 and
// above, and negative ones, give -1.
TEST (ParameterTables, ReceivedNrpnNumbersMapToIndices)
{
    const struct { int nrpn, index; } cases[] =
    {
        {    0,    0 },
        {  114,    5 },  // Sub OSC 1
        {  110,   19 },  // FeedBk Gain
        {  117,  117 },  // category: same number
        {  199,  199 },
        {  200,  200 },
        {  205,  206 },  // entry 5 is 6, plus 200
        {  255,  260 },  // entry 55 is 60, plus 200
        {  379,  379 },
        {  380,   -1 },  // global parameters
        { 1000,   -1 },
        {   -1,   -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tables().indexForNrpn (c.nrpn), c.index) << "NRPN " << c.nrpn;
}

TEST (ParameterTables, RangesDisplayTypesAndNrpnsOfSelectedIndices)
{
    const struct { int index, min, max, displayType, nrpn; } cases[] =
    {
        {   0,  0, 120,  778,   0 },  // OSC1 FREQ
        {   1,  0, 100,  888,   1 },
        {   5,  0, 127,  222, 114 },
        {  15,  0,  12,   93,  93 },
        {  20,  0, 164,  222,  15 },  // Flt Freq
        {  25,  0, 254,  555,  20 },  // bipolar amount
        {  42,  0, 166,   37,  37 },  // LFO frequencies
        {  47,  0, 166,   37,  42 },
        {  52,  0, 166,   37,  47 },
        {  57,  0, 166,   37,  52 },
        {  71,  0,  22,   65,  65 },  // modulation sources
        {  74,  0,  22,   65,  68 },
        {  77,  0,  22,   65,  71 },
        {  80,  0,  22,   65,  74 },
        {  91,  0, 254,  555,  89 },
        {  99,  0, 127,    0,  94 },
        { 100,  0, 127,    0, 101 },
        { 101, 30, 250,  444,  91 },  // tempo
        { 103,  0,  14,   97,  97 },
        { 108,  0,  48, 4008,  78 },
        { 110,  0,  48, 4010,  80 },
        { 111,  0, 127,    0, 111 },
        { 117,  0, 127,    0, 117 },
        { 119,  0, 127,    0, 119 },
        { 120,  0, 127,  567, 120 },  // track 1 steps
        { 135,  0, 127,  567, 135 },
        { 136,  0, 126,  567, 136 },  // tracks 2..4
        { 183,  0, 126,  567, 183 },
        { 184,  0, 126,  567, 184 },
        { 185,  0, 127,    0, 185 },
        { 199,  0, 127,    0, 199 },
    };

    for (const auto& c : cases)
    {
        // The trace attaches the index to each of the four checks below, which carry no message of
        // their own.
        SCOPED_TRACE (c.index);
        EXPECT_EQ (tables().getMin (c.index), c.min);
        EXPECT_EQ (tables().getMax (c.index), c.max);
        EXPECT_EQ (tables().getDisplayType (c.index), c.displayType);
        EXPECT_EQ (tables().getNrpn (c.index), c.nrpn);
    }
}

// Every index up to numIndices is checked, not a sample; an index in no group and outside the step
// range expects 0.
TEST (ParameterTables, DisplayTypeOfEveryIndexMatchesItsKind)
{
    // Grouped by what the value means, independently of the row-by-row data.
    const struct { int displayType; std::vector<int> indices; } kinds[] =
    {
        {    2, { 2, 8 } },
        {   11, { 13 } },
        {   37, { 42, 47, 52, 57 } },
        {   38, { 43, 48, 53, 58 } },
        {   65, { 71, 74, 77, 80 } },
        {   92, { 102 } },
        {   93, { 15 } },
        {   94, { 105 } },
        {   95, { 93 } },
        {   96, { 94 } },
        {   97, { 103 } },
        {  111, { 96 } },
        {  113, { 98 } },
        {  222, { 3, 5, 9, 11, 14, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                  35, 36, 37, 38, 39, 40, 41, 44, 49, 54, 59, 64, 65, 66, 67, 68, 69, 97 } },
        {  333, { 4, 10, 12, 24, 46, 51, 56, 61, 70, 95, 104, 106 } },
        {  400, { 45, 50, 55, 60, 62, 73, 76, 79, 82, 84, 86, 88, 90, 92, 107, 109 } },
        {  444, { 101 } },
        {  555, { 25, 63, 72, 75, 78, 81, 83, 85, 87, 89, 91 } },
        {  778, { 0, 6 } },
        {  888, { 1, 7 } },
        { 4008, { 108 } },
        { 4010, { 110 } },
    };

    std::vector<int> expected (ParameterTables::numIndices, 0);

    // The step range 120..184 is filled with 567 before the groups are applied, so a group listing
    // a step index would override it.
    for (int index = 120; index <= 184; ++index)
        expected[(size_t) index] = 567;

    for (const auto& kind : kinds)
        for (auto index : kind.indices)
            expected[(size_t) index] = kind.displayType;

    for (int index = 0; index < ParameterTables::numIndices; ++index)
        EXPECT_EQ (tables().getDisplayType (index), expected[(size_t) index]) << "index " << index;
}

// Indices below zero and from 200 up, including a very large one, give 0 from all four lookups.
TEST (ParameterTables, LookupsOutsideTheTablesGiveZero)
{
    for (auto index : { -1, 200, 255, 100000 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (tables().getMin (index), 0);
        EXPECT_EQ (tables().getMax (index), 0);
        EXPECT_EQ (tables().getDisplayType (index), 0);
        EXPECT_EQ (tables().getNrpn (index), 0);
    }
}

TEST (ParameterTables, BuildingOverwritesWhateverTheTablesHeld)
{
    // Each table starts filled with one arbitrary value, so an entry that buildParameterTables
    // left unwritten would show up as a difference unless it happened to equal that value.
    ParameterTables dirty;
    dirty.minTable.fill (99);
    dirty.maxTable.fill (-1);
    dirty.displayTypeTable.fill (7);
    dirty.nrpnTable.fill (3);
    dirty.nrpnToIndex.fill (42);

    buildParameterTables (dirty);

    // The whole arrays are compared, so one stale entry in any table fails the test.
    EXPECT_EQ (dirty.minTable, tables().minTable);
    EXPECT_EQ (dirty.maxTable, tables().maxTable);
    EXPECT_EQ (dirty.displayTypeTable, tables().displayTypeTable);
    EXPECT_EQ (dirty.nrpnTable, tables().nrpnTable);
    EXPECT_EQ (dirty.nrpnToIndex, tables().nrpnToIndex);
}
