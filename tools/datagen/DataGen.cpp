/*
 * Generates the data the plug-in carries: a default program record, an edit-buffer dump of it, and
 * a factory bank image. fillDefault builds the base record, and makeFactoryProgram turns an index
 * into a family (index / 24) and a variation (index % 24). It starts from the default, lets that
 * family's function change parameters through Patch::set, which clamps each value to the
 * parameter's range, then sets the category and a name such as "Deep Bass 01".
 * makeFactoryBankImage puts every record end to end between two 13-byte marker strings, and
 * writeCarriedData writes the dump and the image into a folder.
 */
#include "tools/datagen/DataGen.h"

#include <initializer_list>
#include <iterator>

namespace
{
//==============================================================================
// Highest value of each program parameter 0..110; 101 (tempo) starts at 30,
// every other parameter at 0.
constexpr juce::uint8 parameterMaxima[111] = {
    120, 100, 103, 127, 1,   127, 120, 100, 103, 127, //   0..9
    1,   127, 1,   3,   5,   12,  127, 127, 127, 127, //  10..19
    164, 127, 127, 127, 1,   254, 127, 127, 127, 127, //  20..29
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, //  30..39
    127, 127, 166, 4,   127, 47,  1,   166, 4,   127, //  40..49
    47,  1,   166, 4,   127, 47,  1,   166, 4,   127, //  50..59
    47,  1,   47,  254, 127, 127, 127, 127, 127, 127, //  60..69
    1,   22,  254, 47,  22,  254, 47,  22,  254, 47,  //  70..79
    22,  254, 47,  254, 47,  254, 47,  254, 47,  254, //  80..89
    47,  254, 47,  4,   5,   1,   127, 127, 2,   127, //  90..99
    127, 250, 12,  14,  1,   5,   1,   47,  48,  47,  // 100..109
    48                                                // 110
};

// Tempo (index 101) is the only parameter whose floor is not 0, so Patch::set(tempo, 10) stores
// 30.
int parameterMinimum (int index) { return index == 101 ? 30 : 0; }

// Indices 0..110 come from the table, 111..135 are capped at 127 and everything from 136 up at
// 126; the callers in this file pass indices from 0 to 167 only.
int parameterMaximum (int index)
{
    if (index <= 110) return parameterMaxima[index];
    if (index < 136)  return 127; // unnamed bytes and sequencer track 1
    return 126;                   // sequencer tracks 2..4
}

// Parameter indices (byte positions in a record) used below.
enum Param
{
    // Each value is the byte position that Patch::set writes. seqSteps is the first step of the
    // first sequencer track, and setStep counts the other steps on from it.
    osc1Freq = 0, osc1Fine = 1, osc1Shape = 2, osc1Glide = 3, subOsc1 = 5,
    osc2Freq = 6, osc2Fine = 7, osc2Shape = 8, osc2Glide = 9, subOsc2 = 11,
    sync = 12, glideMode = 13, slop = 14, mix = 16, noise = 17,
    cutoff = 20, resonance = 21, filterKeyAmount = 22, audioMod = 23, poles = 24,
    filterEnvAmount = 25, filterVelocity = 26, filterAttack = 28, filterDecay = 29,
    filterSustain = 30, filterRelease = 31,
    vcaVelocity = 34, vcaAttack = 36, vcaDecay = 37, vcaSustain = 38, vcaRelease = 39,
    panSpread = 40,
    lfo1Freq = 42, lfo1Shape = 43, lfo1Amount = 44, lfo1Dest = 45,
    lfo2Freq = 47, lfo2Shape = 48, lfo2Amount = 49, lfo2Dest = 50,
    lfo3Freq = 52, lfo3Shape = 53, lfo3Amount = 54, lfo3Dest = 55,
    env3Dest = 62, env3Amount = 63, env3Attack = 66, env3Decay = 67, env3Sustain = 68, env3Release = 69,
    modWheelAmount = 83, modWheelDest = 84, pressureAmount = 85, pressureDest = 86,
    unisonMode = 93, unisonOn = 95,
    tempo = 101, clockDivide = 102, arpMode = 103, arpOn = 104, seqTrigger = 105, seqOn = 106,
    seq3Dest = 109, category = 117, seqSteps = 120
};

// Bipolar amounts are stored with 127 meaning 0.
constexpr int bipolar (int amount) { return 127 + amount; }

// Modulation destinations and clock divisions as the synth numbers them.
enum { destOsc1 = 1, destOsc2 = 2, destOscAll = 3, destMix = 4, destAllPw = 8, destLowPass = 9,
       destPan = 13, destLfo1Amount = 19, destLfo2Amount = 20 };
enum { divEighth = 2, divSixteenth = 6, divSixteenthTriplet = 9 };

// Cycles through the list by v modulo its length. For example, pick(5, {0, 12, 7, -12}) gives 5 %
// 4 = 1, so 12. The variations pass v from 0..23, often divided first (v / 2, v / 3) so that one
// parameter changes more slowly than another.
int pick (int v, std::initializer_list<int> values)
{
    return values.begin()[(size_t) v % values.size()];
}

// A record under construction. Every write made by a variation goes through set, so no variation
// can store a value outside a parameter's range.
struct Patch
{
    ProgramRecord record;

    void set (int index, int value)
    {
        // Clamps to [minimum, maximum] before narrowing to a byte. For example, set(cutoff, 200)
        // stores 164, the table's limit for index 20.
        record[(size_t) index] = (juce::uint8) juce::jlimit (parameterMinimum (index), parameterMaximum (index), value);
    }

    // Track t, step s lands at 120 + 16·t + s. setStep(0, 0) writes 120 and setStep(2, 15) writes
    // 167; tracks from 1 up reach index 136 and above, so they are capped at 126.
    void setStep (int track, int step, int value) { set (seqSteps + 16 * track + step, value); }
};

//==============================================================================
// The default program: the synth's "Initial Program".
void fillDefault (ProgramRecord& r)
{
    // Every byte that neither list below nor the name names stays 0.
    r.fill (0);

    static constexpr std::pair<int, int> parameters[] = {
        { 0, 24 },  { 1, 49 },   { 2, 1 },    { 4, 1 },    { 6, 24 },   { 7, 51 },   { 8, 1 },
        { 10, 1 },  { 14, 2 },   { 15, 4 },   { 16, 64 },  { 20, 148 }, { 24, 1 },   { 25, 127 },
        { 33, 127 }, { 38, 64 }, { 39, 64 },  { 41, 120 }, { 42, 80 },  { 47, 80 },  { 52, 80 },
        { 57, 80 }, { 63, 127 }, { 72, 127 }, { 75, 127 }, { 78, 127 }, { 81, 127 }, { 83, 127 },
        { 85, 127 }, { 87, 127 }, { 89, 127 }, { 91, 127 }, { 96, 60 }, { 97, 100 }, { 99, 60 },
        { 101, 120 }, { 102, 2 }, { 107, 1 }, { 108, 2 }, { 109, 9 }, { 111, 5 }, { 112, 11 },
        { 113, 44 }, { 114, 23 }
    };

    // These writes bypass Patch::set and store the listed values exactly, with no clamping.
    for (auto [index, value] : parameters)
        r[(size_t) index] = (juce::uint8) value;

    // The name is written as given, trailing space included.
    writeProgramName (r.data(), "Initial Program ");

    // Bytes 200..255 carry data of the synth's own that is passed along unchanged.
    static constexpr std::pair<int, int> tail[] = {
        { 200, 16 }, { 201, 32 }, { 202, 64 }, { 203, 128 }, { 204, 1 }, { 208, 2 }, { 212, 4 },
        { 216, 8 },  { 220, 16 }, { 224, 32 }, { 228, 64 },  { 232, 128 }, { 237, 1 }, { 241, 2 },
        { 245, 4 },  { 249, 8 },  { 253, 16 }
    };

    for (auto [index, value] : tail)
        r[(size_t) index] = (juce::uint8) value;
}

//==============================================================================
// The factory programs: 16 families of 24 variations of the default program.
using Variation = void (*) (Patch&, int v);

// name is the prefix of each variation's program name, categoryNumber goes into the category byte,
// and apply makes the family's changes to the default.
struct Family
{
    const char* name;
    int categoryNumber;
    Variation apply;
};

// v is 0..23. A family's function only changes the parameters it names; all the others keep the
// default program's values.
void deepBass (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 12, 24 }));
    // Reads osc1Freq back from the record, so it must come after osc1Freq is set and uses the
    // already-clamped value. For example, v = 5 gives osc1Freq pick(5, {12, 24}) = 24, then 24 +
    // pick(2, {0, 12, 7, -12}) = 31.
    p.set (osc2Freq, p.record[osc1Freq] + pick (v / 2, { 0, 12, 7, -12 }));
    p.set (osc1Shape, pick (v, { 1, 1, 3, 54 }));
    p.set (osc2Shape, pick (v / 3, { 1, 2, 54, 3 }));
    p.set (subOsc1, 70 + (v * 7) % 58);
    p.set (mix, 40 + (v * 5) % 50);
    p.set (slop, 1);
    p.set (cutoff, 28 + v * 2);
    p.set (resonance, (v * 5) % 35);
    p.set (filterEnvAmount, bipolar (25 + (v * 3) % 40));
    p.set (filterDecay, 20 + (v * 2) % 30);
    p.set (filterSustain, (v * 4) % 24);
    p.set (filterRelease, 15);
    p.set (vcaDecay, 50);
    p.set (vcaSustain, 100);
    p.set (vcaRelease, 12 + v % 10);
}

void softBass (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 24, 12, 24 }));
    p.set (osc2Freq, p.record[osc1Freq] + pick (v / 3, { 0, 12 }));
    p.set (osc1Shape, pick (v, { 2, 3 }));
    p.set (osc2Shape, pick (v / 2, { 2, 1, 3 }));
    p.set (subOsc1, 50 + (v * 3) % 40);
    p.set (cutoff, 45 + (v * 3) / 2);
    p.set (resonance, (v * 3) % 20);
    p.set (poles, v % 2);
    p.set (filterEnvAmount, bipolar (10 + v % 20));
    p.set (filterVelocity, 20 + (v * 5) % 30);
    p.set (filterDecay, 40 + v);
    p.set (vcaVelocity, 30 + (v * 3) % 40);
    p.set (vcaSustain, 90);
    p.set (vcaRelease, 20 + v % 10);
}

void resBass (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 24, 12 }));
    p.set (osc2Freq, p.record[osc1Freq] + pick (v / 4, { 0, 12, -12 }));
    p.set (osc1Shape, pick (v / 2, { 1, 54, 30 }));
    p.set (cutoff, 30 + v * 2);
    p.set (resonance, 75 + (v % 5) * 9);
    p.set (filterEnvAmount, bipolar (50 + (v * 4) % 40));
    p.set (filterDecay, 25 + v);
    p.set (filterSustain, 0);
    p.set (filterRelease, 20);
    p.set (vcaDecay, 40);
    p.set (vcaSustain, 80);
    p.set (vcaRelease, 15);
    p.set (osc1Glide, pick (v, { 0, 0, 20 }));
    p.set (osc2Glide, pick (v, { 0, 0, 20 }));
    p.set (glideMode, pick (v, { 0, 0, 1 }));
}

void brightBass (Patch& p, int v)
{
    p.set (osc1Freq, 24);
    p.set (osc2Freq, pick (v, { 24, 36, 31 }));
    p.set (osc2Shape, 4 + (v * 4) % 90);
    p.set (subOsc1, 40);
    p.set (poles, 0);
    p.set (cutoff, 90 + v * 2);
    p.set (resonance, 10 + (v * 3) % 30);
    p.set (filterEnvAmount, bipolar (20 + v));
    p.set (filterDecay, 30 + v);
    p.set (filterSustain, 40);
    p.set (vcaSustain, 110);
    p.set (vcaRelease, 18);
}

void warmPad (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 36, 48 }));
    p.set (osc2Freq, p.record[osc1Freq] + pick (v / 2, { 0, 12, 7 }));
    p.set (osc1Shape, pick (v, { 1, 3 }));
    p.set (osc2Shape, pick (v / 3, { 2, 1, 44 }));
    // The two oscillators are detuned by the same step either side of 50. For example, v = 2 gives
    // 45 and 55.
    p.set (osc1Fine, 50 - (3 + v % 5));
    p.set (osc2Fine, 50 + (3 + v % 5));
    p.set (cutoff, 60 + (v * 2) % 40);
    p.set (filterAttack, 50 + (v * 3) % 40);
    p.set (filterEnvAmount, bipolar (20));
    p.set (filterDecay, 90);
    p.set (filterSustain, 90);
    p.set (filterRelease, 80);
    p.set (vcaAttack, 60 + (v * 2) % 40);
    p.set (vcaDecay, 80);
    p.set (vcaSustain, 110);
    p.set (vcaRelease, 70 + (v * 3) % 45);
    p.set (lfo1Freq, 8 + v % 20);
    p.set (lfo1Shape, 0);
    p.set (lfo1Amount, 10 + v % 15);
    // The destination repeats every four variations: v = 0, 4, 8 … get destMix and v = 3, 7 … get
    // destPan.
    p.set (lfo1Dest, pick (v, { destMix, destAllPw, destLowPass, destPan }));
    p.set (panSpread, 40 + v * 2);
}

void stringPad (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 48, 36 }));
    p.set (osc2Freq, p.record[osc1Freq] + pick (v / 4, { 0, 12 }));
    p.set (osc1Fine, 50 - (4 + v % 6));
    p.set (osc2Fine, 50 + (4 + v % 6));
    p.set (cutoff, 70 + (v * 5) % 40);
    p.set (resonance, (v * 2) % 25);
    p.set (filterAttack, 40 + v);
    p.set (filterEnvAmount, bipolar (15));
    p.set (filterDecay, 80);
    p.set (filterSustain, 100);
    p.set (filterRelease, 70);
    p.set (vcaAttack, 40 + (v * 5) % 30);
    p.set (vcaSustain, 120);
    p.set (vcaRelease, 60 + (v * 3) % 35);
    p.set (lfo2Freq, 20 + v % 20);
    p.set (lfo2Amount, 8);
    p.set (lfo2Dest, destOscAll);
    p.set (modWheelAmount, bipolar (30));
    p.set (modWheelDest, destLfo2Amount);
}

void softLead (Patch& p, int v)
{
    p.set (osc1Freq, 48);
    p.set (osc2Freq, pick (v, { 48, 60, 55 }));
    p.set (osc1Shape, pick (v, { 2, 3 }));
    p.set (osc2Shape, pick (v / 2, { 2, 3, 1 }));
    p.set (osc1Glide, 10 + v);
    p.set (osc2Glide, 10 + v);
    // The glide mode cycles through 0..3, and 3 is the table's limit for index 13, so none of
    // these values is clamped.
    p.set (glideMode, v % 4);
    p.set (cutoff, 80 + v);
    p.set (resonance, 20 + v % 20);
    p.set (lfo1Freq, 60 + v % 20);
    p.set (lfo1Dest, destOscAll);
    p.set (modWheelAmount, bipolar (40));
    p.set (modWheelDest, destLfo1Amount);
    p.set (vcaSustain, 110);
    p.set (vcaRelease, 30 + v % 12);
}

void syncLead (Patch& p, int v)
{
    p.set (sync, 1);
    p.set (osc1Freq, 48);
    p.set (osc2Freq, 48 + 7 + v % 17);
    p.set (env3Dest, destOsc2);
    p.set (env3Amount, bipolar (30 + (v * 3) % 60));
    p.set (env3Decay, 40 + v * 2);
    p.set (env3Sustain, 0);
    p.set (cutoff, 110 + v);
    p.set (vcaSustain, 100);
    p.set (vcaRelease, 25);
}

void resLead (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 48, 36 }));
    p.set (osc2Freq, p.record[osc1Freq] + pick (v / 3, { 0, 12, 7, 5 }));
    p.set (poles, 1);
    p.set (cutoff, 60 + (v * 3) % 50);
    p.set (resonance, 90 + (v % 5) * 7);
    p.set (filterKeyAmount, 64);
    p.set (filterEnvAmount, bipolar (40 + v));
    p.set (filterDecay, 45 + v);
    p.set (filterSustain, 30);
    p.set (lfo3Freq, 10 + v);
    p.set (lfo3Amount, 12);
    p.set (lfo3Dest, destLowPass);
    p.set (vcaSustain, 110);
    p.set (vcaRelease, 30);
}

void brightLead (Patch& p, int v)
{
    p.set (osc1Freq, 48);
    p.set (osc2Freq, pick (v, { 48, 60, 55 }));
    p.set (osc2Shape, 4 + (v * 7) % 60);
    p.set (osc2Fine, 55);
    p.set (poles, 0);
    p.set (cutoff, 130 + v);
    p.set (resonance, 10 + v);
    // Unison is on only where v is a multiple of 3, which is 8 of the 24 variations.
    p.set (unisonOn, v % 3 == 0 ? 1 : 0);
    p.set (unisonMode, 2 + v % 3);
    p.set (vcaSustain, 120);
    p.set (vcaRelease, 35);
}

// Sixteen-step note patterns, in semitones above the program's pitch.
constexpr int notePatterns[4][16] = {
    { 0, 12, 0, 7, 0, 12, 10, 7, 0, 12, 0, 7, 3, 5, 7, 10 },
    { 0, 0, 12, 0, 3, 0, 15, 0, 5, 0, 12, 0, 7, 0, 19, 0 },
    { 0, 7, 12, 7, 3, 10, 15, 10, 5, 12, 17, 12, 7, 14, 19, 14 },
    { 0, 3, 7, 10, 12, 10, 7, 3, 0, 5, 8, 12, 15, 12, 8, 5 }
};

void seqPattern (Patch& p, int v)
{
    p.set (seqOn, 1);
    p.set (seqTrigger, pick (v, { 0, 0, 1 }));
    p.set (tempo, 90 + (v * 5) % 60);
    p.set (clockDivide, pick (v, { divSixteenth, divEighth, divSixteenth, divSixteenthTriplet }));
    p.set (osc1Freq, 24);
    p.set (osc2Freq, pick (v, { 24, 36 }));
    p.set (cutoff, 50 + v);
    p.set (resonance, 40 + v);
    p.set (filterEnvAmount, bipolar (40));
    p.set (filterDecay, 35);
    p.set (filterSustain, 0);
    p.set (vcaDecay, 40);
    p.set (vcaSustain, 0);
    p.set (vcaRelease, 20);

    // v % 4 chooses the pattern and v / 4 raises it in steps of 2 semitones, from 0 up to 10.
    const auto& pattern = notePatterns[v % 4];
    const int transpose = (v / 4) * 2;

    for (int s = 0; s < 16; ++s)
    {
        // Each step is shifted by v and doubled. For example, v = 5, s = 0 reads pattern 1 at
        // index 5 (0), plus a transpose of 2, so it stores 4. The largest value is 2·(19 + 10) =
        // 58, under both caps.
        p.setStep (0, s, 2 * (pattern[(s + v) % 16] + transpose)); // osc 1 pitch
        p.setStep (1, s, 2 * (pattern[(s + v) % 16] + transpose)); // osc 2 pitch
        // Gives cutoff steps between 20 and 109. For example, v = 0, s = 0 gives 20 and s = 1
        // gives 27.
        p.setStep (2, s, 20 + (s * 7 + v * 5) % 90);                // filter cutoff
    }

    p.set (seq3Dest, destLowPass);
}

void arpeggio (Patch& p, int v)
{
    p.set (arpOn, 1);
    // Gives arpeggiator modes 0..14, and 14 is the table's limit for index 103.
    p.set (arpMode, v % 15);
    p.set (clockDivide, pick (v, { divSixteenth, divEighth, divSixteenthTriplet, divSixteenth }));
    p.set (tempo, 100 + (v * 7) % 50);
    p.set (osc1Freq, 48);
    p.set (osc2Freq, pick (v, { 48, 60 }));
    p.set (osc1Shape, pick (v / 2, { 1, 54, 3 }));
    p.set (cutoff, 80 + v * 2);
    p.set (resonance, 30 + v);
    p.set (filterEnvAmount, bipolar (30));
    p.set (filterDecay, 40);
    p.set (filterSustain, 20);
    p.set (vcaDecay, 45);
    p.set (vcaSustain, 20);
    p.set (vcaRelease, 25);
}

void keys (Patch& p, int v)
{
    p.set (osc1Freq, 36);
    p.set (osc2Freq, 48);
    p.set (osc1Shape, pick (v, { 3, 30, 1 }));
    p.set (osc2Shape, pick (v / 3, { 2, 54, 3 }));
    p.set (cutoff, 70 + v * 2);
    p.set (filterEnvAmount, bipolar (40));
    p.set (filterVelocity, 50);
    p.set (filterDecay, 50 + v);
    p.set (filterSustain, 20);
    p.set (vcaVelocity, 60);
    p.set (vcaDecay, 60 + v);
    p.set (vcaSustain, 30);
    p.set (vcaRelease, 40);
}

void organ (Patch& p, int v)
{
    p.set (osc1Freq, 36);
    p.set (osc2Freq, pick (v, { 48, 55, 43 }));
    p.set (osc1Shape, 54);
    p.set (osc2Shape, 30 + v);
    p.set (subOsc1, 60 + v);
    p.set (cutoff, 100 + (v * 2) % 40);
    p.set (vcaSustain, 127);
    p.set (vcaRelease, 8);
    p.set (lfo1Freq, 90 + v);
    p.set (lfo1Amount, 15);
    p.set (lfo1Dest, destMix);
}

void brass (Patch& p, int v)
{
    p.set (osc1Freq, pick (v, { 36, 48 }));
    p.set (osc2Freq, p.record[osc1Freq]);
    p.set (osc2Fine, 54);
    p.set (cutoff, 40 + v);
    p.set (filterEnvAmount, bipolar (50 + v));
    p.set (filterAttack, 15 + v % 15);
    p.set (filterDecay, 60);
    p.set (filterSustain, 70);
    p.set (vcaAttack, 10 + v % 10);
    p.set (vcaSustain, 110);
    p.set (vcaRelease, 30);
    p.set (pressureAmount, bipolar (40));
    p.set (pressureDest, destLowPass);
}

void bells (Patch& p, int v)
{
    p.set (osc1Freq, 48 + (v % 3) * 6);
    p.set (osc2Freq, p.record[osc1Freq] + pick (v, { 19, 24, 31, 28 }));
    p.set (osc1Shape, 2);
    p.set (osc2Shape, 2);
    p.set (audioMod, 20 + (v * 5) % 40);
    p.set (cutoff, 120 + v);
    p.set (vcaDecay, 90 + v);
    p.set (vcaSustain, 0);
    p.set (vcaRelease, 90 + v);
}

constexpr Family families[] = {
    { "Deep Bass",   11, deepBass },   { "Soft Bass",   8,  softBass },
    { "Res Bass",    10, resBass },    { "Bright Bass", 9,  brightBass },
    { "Warm Pad",    24, warmPad },    { "String Pad",  3,  stringPad },
    { "Soft Lead",   4,  softLead },   { "Sync Lead",   7,  syncLead },
    { "Res Lead",    6,  resLead },    { "Bright Lead", 5,  brightLead },
    { "Seq Pattern", 20, seqPattern }, { "Arpeggio",    25, arpeggio },
    { "Keys",        1,  keys },       { "Organ",       2,  organ },
    { "Brass",       12, brass },      { "Bells",       18, bells },
};

constexpr int variationsPerFamily = 24;
// 16 families × 24 variations must fill exactly three banks. A change to either count that breaks
// this stops the build.
static_assert (std::size (families) * variationsPerFamily == 3 * programsPerBank);

ProgramRecord makeFactoryProgram (int index)
{
    // For example, index 130 gives family 130 / 24 = 5 (String Pad) and v = 130 % 24 = 10.
    const auto& family = families[index / variationsPerFamily];
    const int v = index % variationsPerFamily;

    Patch p;
    // The default comes first, so each family only needs to set what differs from it.
    fillDefault (p.record);
    family.apply (p, v);
    // The category is written after apply, so it wins over anything a variation might have put in
    // that byte.
    p.set (category, family.categoryNumber);

    // The variation number is shown 1-based and padded to two digits: index 130 becomes "String
    // Pad 11" and index 0 becomes "Deep Bass 01".
    writeProgramName (p.record.data(), juce::String (family.name) + " " + juce::String (v + 1).paddedLeft ('0', 2));
    return p.record;
}

bool writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Returns false when the file could not be written.
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace

//==============================================================================
ProgramRecord makeDefaultRecord()
{
    ProgramRecord r;
    fillDefault (r);
    return r;
}

// editBufferDumpSize bytes, filled by makeEditBufferDumpBytes from the default record.
juce::MemoryBlock makeDefaultEditBufferDump()
{
    const auto record = makeDefaultRecord();
    juce::MemoryBlock dump ((size_t) editBufferDumpSize);
    makeEditBufferDumpBytes (record.data(), record.size(), static_cast<uint8_t*> (dump.getData()));
    return dump;
}

juce::MemoryBlock makeFactoryBankImage()
{
    juce::MemoryBlock image;
    // The records are framed by two 13-byte marker strings, one before all of them and one after.
    image.append ("Mopho  Data >", 13);

    // Writes every factory program in index order, from 0 to 3 × programsPerBank − 1.
    for (int i = 0; i < 3 * programsPerBank; ++i)
    {
        const auto record = makeFactoryProgram (i);
        image.append (record.data(), record.size());
    }

    image.append ("< Mopho  Data", 13);
    return image;
}

bool writeCarriedData (const juce::File& folder)
{
    // Each step runs only if the one before it succeeded, so a folder that cannot be created
    // writes nothing. If the image fails, the dump already written stays in the folder, and the
    // result is false.
    return folder.createDirectory()
        && writeFile (folder.getChildFile ("DefaultEditBufferDump.syx"), makeDefaultEditBufferDump())
        && writeFile (folder.getChildFile ("FactoryBankImage.bin"), makeFactoryBankImage());
}
