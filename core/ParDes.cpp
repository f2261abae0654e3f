/*
 * Turns program-parameter indices and raw values into the texts a host or editor shows.
 * getParameterName reads a fixed name list for indices 0..110 and builds "Seq t Step s" names for
 * the sequencer steps at 120..183. getValueText switches on a display-type code from the
 * DisplayType namespace and words the value, mostly through the small lists below. Every list
 * lookup goes through listText, which checks bounds and gives a fallback text for values outside
 * the list. getCategoryName reuses that helper for the 26 library categories, and the file keeps
 * no state beyond these constant lists.
 */
#include "ParDes.h"
#include "ParameterTables.h"

namespace
{
    // Host names of indices 0..110; an empty text where the editor shows no
    // control for the index.
    const char* const namedParameters[] =
    {
        "OSC1 FREQ", // 0
        "OSC1 Fine Tune", // 1
        "OSC1 Shape", // 2
        "OSC1 Glide", // 3
        "OSC1 Kbd On/Off", // 4
        "Sub OSC 1", // 5
        "OSC2 FREQ", // 6
        "OSC2 Fine Tune", // 7
        "OSC2 Shape", // 8
        "OSC2 Glide", // 9
        "OSC2 Kbd On/Off", // 10
        "Sub OSC 2", // 11
        "Sync Osc 2->1", // 12
        "Glide Mode", // 13
        "OSC Slop", // 14
        "P-Bend Range", // 15
        "OSC 1->2 Mix", // 16
        "Noise Level", // 17
        "FeedBk Vol", // 18
        "FeedBk Gain", // 19
        "Flt Freq", // 20
        "Resonance", // 21
        "Flt Kbd Amt", // 22
        "Flt Audio Mod", // 23
        "Flter Poles", // 24
        "Flt Env Amount", // 25
        "Flt Vel Amount", // 26
        "Flt Env Delay", // 27
        "Flt Env Attack", // 28
        "Flt Env Decay", // 29
        "Flt Env Sustain", // 30
        "Flt Env Release", // 31
        "VCA Level", // 32
        "VCA Env Amount", // 33
        "VCA Vel Amount", // 34
        "VCA Env Delay", // 35
        "VCA Env Attack", // 36
        "VCA Env Decay", // 37
        "VCA Env Sustain", // 38
        "VCA Env Release", // 39
        "Pan Spread", // 40
        "Program Volume", // 41
        "LFO 1 Freq", // 42
        "LFO 1 Shape", // 43
        "LFO 1 Amount", // 44
        "LFO 1 Mod Dest", // 45
        "LFO 1 Key Sync", // 46
        "LFO 2 Freq", // 47
        "LFO 2 Shape", // 48
        "LFO 2 Amount", // 49
        "LFO 2 Mod Dest", // 50
        "LFO 2 Key Sync", // 51
        "LFO 3 Freq", // 52
        "LFO 3 Shape", // 53
        "LFO 3 Amount", // 54
        "LFO 3 Mod Dest", // 55
        "LFO 3 Key Sync", // 56
        "LFO 4 Freq", // 57
        "LFO 4 Shape", // 58
        "LFO 4 Amount", // 59
        "LFO 4 Mod Dst", // 60
        "LFO 4 Key Sync", // 61
        "Env 3 Mod Dst", // 62
        "Env 3 Amount", // 63
        "Env 3 Vel Amount", // 64
        "Env 3 Delay", // 65
        "Env 3 Attack", // 66
        "Env 3 Decay", // 67
        "Env 3 Sustain", // 68
        "Env 3 Release", // 69
        "Repeat Mode", // 70
        "Mod 1 Source", // 71
        "Mod 1 Amount", // 72
        "Mod 1 Dest", // 73
        "Mod 2 Source", // 74
        "Mod 2 Amount", // 75
        "Mod 2 Dest", // 76
        "Mod 3 Source", // 77
        "Mod 3 Amount", // 78
        "Mod 3 Dest", // 79
        "Mod 4 Source", // 80
        "Mod 4 Amount", // 81
        "Mod 4 Dest", // 82
        "Mod Wheel Amt", // 83
        "Mod Wheel Dest", // 84
        "Pressure Amt", // 85
        "Pressure Dest", // 86
        "Breath Amnt", // 87
        "Breath Dest", // 88
        "Velocity Amnt", // 89
        "Velocity Dest", // 90
        "Foot Cntr Amt", // 91
        "Foot Cntr Dest", // 92
        "Unison Mode", // 93
        "Unison Assign", // 94
        "Unison ON/OFF", // 95
        "PushIt Sw Note", // 96
        "PushIt Sw Velocity", // 97
        "PushIt Sw Mode", // 98
        "", // 99
        "", // 100
        "BPM Tempo", // 101
        "Clock Divide", // 102
        "Arp Mode", // 103
        "Arp On/Off", // 104
        "Seq Trigger", // 105
        "Seq On/Off", // 106
        "Seq 1 Dest", // 107
        "Seq 2 Dest", // 108
        "Seq 3 Dest", // 109
        "Seq 4 Dest", // 110
    };

    // Pins the list at 111 entries, the same count the named rows in ParameterTables.cpp assert.
    // Names and table rows therefore stay paired by index, and adding or dropping a name fails to
    // compile.
    static_assert (sizeof (namedParameters) / sizeof (namedParameters[0]) == 111, "one name for each index 0..110");

    // Sequencer step indices run from 120 for 4 tracks of 16 steps, so 120..183 is the valid
    // range.
    constexpr int firstSeqStepIndex = 120;
    constexpr int stepsPerTrack = 16;
    constexpr int numTracks = 4;

    // Indexed by a note number modulo 12, so the octave comes from the division instead.
    const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Only values 0..3 are named here; values from 4 upward are pulse widths, worded by
    // oscShapeText.
    const char* const oscShapes[] = { "OFF", "SAW", "TRI", "SAW/TRI" };

    // Covers values 0..3, which matches the Glide Mode row's maximum of 3.
    const char* const glideModes[] = { "Fixed Rate", "Fixed Rate Auto", "Fixed Time", "Fixed Time Auto" };

    // LFO frequencies 151..166 are synced to the sequencer's steps.
    constexpr int firstSyncedLfoValue = 151;
    // 16 texts for values 151..166, so 151 is "32 st" and 166, the LFO frequency maximum, is "1/16
    // st". Values below 151 fall outside the list and are shown as numbers.
    const char* const lfoSyncedRates[] =
    {
        "32 st", "16 st", "8 st", "6 st", "4 st", "3 st", "2 st", "1.5 st",
        "1 st", "2/3 st", "1/2 st", "1/3 st", "1/4 st", "1/6 st", "1/8 st", "1/16 st"
    };

    // Five shapes for values 0..4, the LFO Shape maximum.
    const char* const lfoShapes[] = { "Triangle", "Reverse Sawtooth", "Sawtooth", "Pulse (square)", "Random" };

    // 23 sources for values 0..22, matching the Mod Source rows' maximum of 22.
    const char* const modSources[] =
    {
        "OFF", "Sequence Track 1", "Sequence Track 2", "Sequence Track 3", "Sequence Track 4",
        "LFO 1", "LFO 2", "LFO 3", "LFO 4", "Filter Envelope", "Amp Envelope", "Envelope 3",
        "Pitch Bend", "Mod Wheel", "Pressure", "MIDI Breath", "MIDI Foot", "MIDI Expression",
        "Velocity", "Note Number", "Noise", "Env Follow", "Peak Hold"
    };

    // 13 divisions for values 0..12, the Clock Divide maximum.
    const char* const clockDivisions[] =
    {
        "Half Note", "Quarter Note", "8th Note", "8th N 1/2S", "8th N FS", "8th N T", "16th N",
        "16th N 1/2S", "16th N S", "16th N T", "32nd N", "32nd N T", "64th N T"
    };

    // Six trigger modes for values 0..5, the Seq Trigger maximum.
    const char* const seqTriggers[] = { "Normal", "No Reset", "No Gate", "No G/R", "Key Step", "Audio In" };

    // Five modes for values 0..4, the Unison Mode maximum.
    const char* const unisonModes[] = { "1 voice", "All voice", "All detune 1", "All detune 2", "All detune 3" };

    // The trailing blanks are part of the texts the editor shows.
    const char* const unisonAssigns[] =
    {
        "Low Note ", "Low Note RT", "High Note ", "High Note RT", "Last Note Hit", "Last Note Hit RT"
    };

    // 15 modes for values 0..14, in three octave groups of five patterns each.
    const char* const arpModes[] =
    {
        "Up", "Down", "Up/Down", "Assign", "Random",
        "2 Oct Up", "2 Oct Down", "2 Oct Up/Down", "2 Oct Assign", "2 Oct Random",
        "3 Oct Up", "3 Oct Down", "3 Oct Up/Down", "3 Oct Assign", "3 Oct Random"
    };

    const char* const pushItModes[] = { "NORMAL", "TOGGLE" };

    // 48 destinations for values 0..47. The value 48 allowed on sequencer tracks 2 and 4 is one
    // past the end, so getValueText handles it before indexing this list.
    const char* const modDestinations[] =
    {
        "OFF", "Osc 1 Freq", "Osc 2 Freq", "Osc All Freq", "Osc Mix", "Noise Level",
        "Osc 1 Pulse Width", "Osc 2 Pulse Width", "Osc All PW", "Low Pass", "Resonance",
        "Audio Mod", "VCA Level", "Output Pan", "LFO 1 Freq", "LFO 2 Freq", "LFO 3 Freq",
        "LFO 4 Freq", "LFO All Freq", "LFO 1 Amt", "LFO 2 Amt", "LFO 3 Amt", "LFO 4 Amt",
        "LFO All Amt", "Env 1 Amt", "Env 2 Amt", "Env 3 Amt", "Env All Amounts",
        "Env 1 Attack", "Env 2 Attack", "Env 3 Attack", "Env All Attacks",
        "Env 1 Decay", "Env 2 Decay", "Env 3 Decay", "Env All Decays",
        "Env 1 Release", "Env 2 Release", "Env 3 Release", "Env All Releases",
        "Mod 1 Amt", "Mod 2 Amt", "Mod 3 Amt", "Mod 4 Amt",
        "Feedback Vol", "Sub Osc 1", "Sub Osc 2", "Feedback Gain"
    };

    // Sequencer tracks 2 and 4 have one destination beyond the shared list:
    // the slew of the track before them.
    constexpr int slewDestination = 48;

    // Category names indexed by category 0..25. The menus give each one item id category + 1.
    const char* const categories[] =
    {
        "- Not Assigned -", "Keys", "Organs", "Strings", "Soft Lead", "Bright Lead", "Res Lead",
        "Sync", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass", "Instruments",
        "Evolution", "Motion", "Synth", "Vox", "Bells", "Harmonics", "Sequence", "Percussion",
        "Noise", "Sound FX", "Pads", "Arpeggiator"
    };

    // Keeps the list length equal to ParDes::numCategories, which buildCategoryMenu loops over.
    static_assert (sizeof (categories) / sizeof (categories[0]) == ParDes::numCategories, "one name per category");

    // Fallback text for a list-backed value outside its list. Mod destinations and categories give
    // an empty text instead.
    const juce::String outOfList ("*/*");

    // The array size N is deduced from the array reference, so the bound always matches the list
    // it is given.
    template <size_t N>
    juce::String listText (const char* const (&list)[N], int value, const juce::String& otherwise)
    {
        return juce::isPositiveAndBelow (value, (int) N) ? juce::String (list[value]) : otherwise;
    }

    // "C0" for 0, "C5" for 60. A negative value has no note; it is shown as a number.
    juce::String noteName (int value)
    {
        // The check is needed because C++ % keeps the sign, so a negative value would index before
        // noteNames.
        if (value < 0)
            return juce::String (value);

        // For example, 61 gives 61 % 12 = 1 and 61 / 12 = 5, so the text is "C#5". The oscillator
        // maximum of 120 gives "C10".
        return juce::String (noteNames[value % 12]) + juce::String (value / 12);
    }

    juce::String oscShapeText (int value)
    {
        // A negative value would otherwise pass the < 4 test and index before oscShapes.
        if (value < 0)
            return juce::String (value);

        // Values 0..3 are the fixed shapes: OFF, saw, triangle and their mix.
        if (value < 4)
            return oscShapes[value];

        // Pulse widths are shown with two digits: PW 00 .. PW 99.
        const auto width = value - 4;
        // For example, 4 gives width 0 and "PW 00", 13 gives "PW 09", and the maximum 103 gives
        // "PW 99".
        return (width < 10 ? "PW 0" : "PW ") + juce::String (width);
    }

    juce::String lfoFrequencyText (int value)
    {
        // Moves the value so that 151 lands on list entry 0.
        const auto synced = value - firstSyncedLfoValue;
        // For example, 160 gives entry 9, "2/3 st". 150 gives -1 and 167 gives 16; both miss the
        // list and are shown as "150" and "167".
        return listText (lfoSyncedRates, synced, juce::String (value));
    }
}

// Tries the name list first, then the sequencer step range, and otherwise returns an empty text.
// Indices 99 and 100 return the empty names stored in the list.
juce::String ParDes::getParameterName (int index)
{
    // The bound comes from the array itself, so it is always 111 here.
    if (juce::isPositiveAndBelow (index, (int) (sizeof (namedParameters) / sizeof (namedParameters[0]))))
        return namedParameters[index];

    // For example, index 137 gives step 17, so track 17 / 16 + 1 = 2 and step 17 % 16 + 1 = 2,
    // which is "Seq 2 Step 2".
    const auto step = index - firstSeqStepIndex;

    if (juce::isPositiveAndBelow (step, numTracks * stepsPerTrack))
        return "Seq " + juce::String (step / stepsPerTrack + 1) + " Step " + juce::String (step % stepsPerTrack + 1);

    // Empty for negatives, for 111..119 and for 184 and above.
    return {};
}

// The display-type code normally comes from ParameterTables::getDisplayType for the parameter's
// index. Codes without a case here, such as level 222 and seqStep 567, take the default and become
// a plain decimal.
juce::String ParDes::getValueText (int displayType, int value)
{
    switch (displayType)
    {
        case DisplayType::oscShape:         return oscShapeText (value);
        case DisplayType::glideMode:        return listText (glideModes, value, outOfList);
        case DisplayType::lfoFrequency:     return lfoFrequencyText (value);
        case DisplayType::lfoShape:         return listText (lfoShapes, value, outOfList);
        case DisplayType::modSource:        return listText (modSources, value, outOfList);
        case DisplayType::clockDivide:      return listText (clockDivisions, value, outOfList);
        // The blanks between "Range" and the number are part of the text.
        case DisplayType::bendRange:        return "Range   " + juce::String (value);
        case DisplayType::seqTrigger:       return listText (seqTriggers, value, outOfList);
        case DisplayType::unisonMode:       return listText (unisonModes, value, outOfList);
        case DisplayType::unisonAssign:     return listText (unisonAssigns, value, outOfList);
        case DisplayType::arpMode:          return listText (arpModes, value, outOfList);
        case DisplayType::pushItNote:       return noteName (value);
        case DisplayType::pushItMode:       return listText (pushItModes, value, outOfList);
        // Any non-zero value counts as on.
        case DisplayType::onOff:            return value == 0 ? "OFF" : "ON";
        case DisplayType::modDestination:   return listText (modDestinations, value, {});
        case DisplayType::tempo:            return juce::String (value) + " bpm";
        // Stored values 0..254 are shown centred: 0 is -127, 127 is 0 and 254 is 127.
        case DisplayType::bipolar:          return juce::String (value - 127);
        case DisplayType::oscFrequency:     return noteName (value);
        // Stored values 0..100 are shown as -50..50, so 50 is no detune.
        case DisplayType::fineTune:         return juce::String (value - 50);

        // The value 48 names the slew of sequencer track 1. It must be tested before listText,
        // because the list ends at 47 and would return an empty text.
        case DisplayType::seq2Destination:
            return value == slewDestination ? "Sequencer 1 Slew" : listText (modDestinations, value, {});

        // Same as track 2, but 48 names the slew of sequencer track 2.
        case DisplayType::seq4Destination:
            return value == slewDestination ? "Sequencer 2 Slew" : listText (modDestinations, value, {});

        // Covers plain, level, seqStep and any other code without a case.
        default:                            return juce::String (value);
    }
}

// Category 0..25 gives its name; any other value gives an empty text.
juce::String ParDes::getCategoryName (int category)
{
    return listText (categories, category, {});
}
