/*  Tarsivo's own VST 2.4 plug-in interface, part 2: events, time info, pins,
    speaker arrangements and the extended opcodes.

    Written for this project from the public ABI facts of the VST 2.4 interface;
    see aeffect.h. Only the names JUCE 7's VST2 wrapper and host use are here.
*/

#ifndef TARSIVO_VST2_AEFFECTX_H
#define TARSIVO_VST2_AEFFECTX_H

#include "aeffect.h"

#pragma pack(push, 8)

//==============================================================================
enum VstStringConstantsX
{
    // These are array lengths as well as limits: kVstMaxNameLen sizes VstSpeakerProperties::name,
    // kVstMaxLabelLen sizes VstPinProperties::label and kVstMaxShortLabelLen sizes its shortLabel.
    // Changing any of them moves every later field out of the layout hosts expect.
    kVstMaxNameLen       = 64,
    kVstMaxLabelLen      = 64,
    kVstMaxShortLabelLen = 8
};

// Extended effect opcodes continue the numbering of AEffectOpcodes.
enum AEffectXOpcodes
{
    // The dispatcher receives opcodes as plain numbers, so each value is fixed. The gaps (28, 30,
    // 36 to 41 and others) are opcodes this header leaves unnamed. Renumbering a name would make
    // the plug-in answer the wrong request.
    effProcessEvents            = 25,
    effCanBeAutomated           = 26,
    effString2Parameter         = 27,
    effGetProgramNameIndexed    = 29,
    effConnectInput             = 31,
    effConnectOutput            = 32,
    effGetInputProperties       = 33,
    effGetOutputProperties      = 34,
    effGetPlugCategory          = 35,
    effSetSpeakerArrangement    = 42,
    effSetBypass                = 44,
    effGetEffectName            = 45,
    effGetVendorString          = 47,
    effGetProductString         = 48,
    effGetVendorVersion         = 49,
    effVendorSpecific           = 50,
    effCanDo                    = 51,
    effGetTailSize              = 52,
    effIdle                     = 53,
    effKeysRequired             = 57,
    effGetVstVersion            = 58,
    effGetCurrentMidiProgram    = 63,
    effGetSpeakerArrangement    = 69,
    effShellGetNextPlugin       = 70,
    effStartProcess             = 71,
    effStopProcess              = 72,
    effSetTotalSampleToProcess  = 73,
    effSetProcessPrecision      = 77,
    effGetNumMidiInputChannels  = 78,
    effGetNumMidiOutputChannels = 79
};

// Extended host opcodes; 5 is a retired slot.
enum AudioMasterOpcodesX
{
    // These are the numbers passed to the host's audioMasterCallback. Like the effect opcodes they
    // are compared as raw values, so every value from 6 to 44 must stay as it is.
    audioMasterWantMidi                    = 6,
    audioMasterGetTime                     = 7,
    audioMasterProcessEvents               = 8,
    audioMasterSetTime                     = 9,
    audioMasterTempoAt                     = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization    = 12,
    audioMasterIOChanged                   = 13,
    audioMasterNeedIdle                    = 14,
    audioMasterSizeWindow                  = 15,
    audioMasterGetSampleRate               = 16,
    audioMasterGetBlockSize                = 17,
    audioMasterGetInputLatency             = 18,
    audioMasterGetOutputLatency            = 19,
    audioMasterGetPreviousPlug             = 20,
    audioMasterGetNextPlug                 = 21,
    audioMasterWillReplaceOrAccumulate     = 22,
    audioMasterGetCurrentProcessLevel      = 23,
    audioMasterGetAutomationState          = 24,
    audioMasterOfflineStart                = 25,
    audioMasterOfflineRead                 = 26,
    audioMasterOfflineWrite                = 27,
    audioMasterOfflineGetCurrentPass       = 28,
    audioMasterOfflineGetCurrentMetaPass   = 29,
    audioMasterSetOutputSampleRate         = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString             = 32,
    audioMasterGetProductString            = 33,
    audioMasterGetVendorVersion            = 34,
    audioMasterVendorSpecific              = 35,
    audioMasterSetIcon                     = 36,
    audioMasterCanDo                       = 37,
    audioMasterGetLanguage                 = 38,
    audioMasterOpenWindow                  = 39,
    audioMasterCloseWindow                 = 40,
    audioMasterGetDirectory                = 41,
    audioMasterUpdateDisplay               = 42,
    audioMasterBeginEdit                   = 43,
    audioMasterEndEdit                     = 44
};

//==============================================================================
struct VstEvent
{
    // This is the common head of every event. A receiver reads type first and then views the same
    // memory as the matching struct, which is why the two event structs below begin with these
    // four fields in this order.
    VstInt32 type;
    VstInt32 byteSize;          // size of the event minus type and byteSize
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

enum VstEventTypes
{
    // These are the values of VstEvent::type: 1 is read as a VstMidiEvent and 6 as a
    // VstMidiSysexEvent. No other value has a struct in this header.
    kVstMidiType  = 1,
    kVstSysExType = 6
};

// The host allocates as many event pointers as it sends, beyond these two.
struct VstEvents
{
    VstInt32 numEvents;
    // On 64-bit targets, numEvents takes 4 bytes and 4 bytes of padding follow it. This
    // pointer-sized field then takes 8, which puts events at offset 16 (4 + 4 + 8), as asserted
    // below.
    VstIntPtr reserved;
    VstEvent* events[2];
};

// This is exactly VstEvent's 32 bytes: six VstInt32 take 24, midiData takes 4 and the four single
// chars take the last 4. A pointer from VstEvents::events can therefore be read as either struct.
struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // These are raw MIDI bytes held in char. Where char is signed, a byte of 128 or more reads as
    // negative, so cast to unsigned char before comparing.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // dumpBytes is a VstInt32, so on 64-bit targets 4 bytes of padding follow it. That puts resvd1
    // at 24 and sysexDump at 32, for 48 bytes in all. Only the head of this struct may be read
    // through a VstEvent pointer.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

//==============================================================================
struct VstTimeInfo
{
    // The eight doubles fill the first 64 bytes, so timeSigNumerator starts at 64. The six
    // VstInt32 after it bring the size to 88, both checked below.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Holds VstTimeInfoFlags bits combined with bitwise or. Test a single one with, for example,
    // flags & kVstTempoValid.
    VstInt32 flags;
};

enum VstTimeInfoFlags
{
    // Each name is one distinct bit, so several can be set together. Bits 4 and 5 have no name
    // here.
    kVstTransportChanged     = 1,
    kVstTransportPlaying     = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording   = 1 << 3,
    kVstAutomationWriting    = 1 << 6,
    kVstAutomationReading    = 1 << 7,
    kVstNanosValid           = 1 << 8,
    kVstPpqPosValid          = 1 << 9,
    kVstTempoValid           = 1 << 10,
    kVstBarsValid            = 1 << 11,
    kVstCyclePosValid        = 1 << 12,
    kVstTimeSigValid         = 1 << 13,
    kVstSmpteValid           = 1 << 14,
    kVstClockValid           = 1 << 15
};

enum VstSmpteFrameRate
{
    // The values are explicit rather than counted. 8 and 9 have no name, so a switch over a value
    // read from a host needs a default branch.
    kVstSmpte24fps    = 0,
    kVstSmpte25fps    = 1,
    kVstSmpte2997fps  = 2,
    kVstSmpte30fps    = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps   = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps   = 10,
    kVstSmpte249fps   = 11,
    kVstSmpte599fps   = 12,
    kVstSmpte60fps    = 13
};

enum VstProcessPrecision
{
    // 0 selects the float processing path and 1 the double one, matching AEffect's
    // processReplacing and processDoubleReplacing.
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1
};

//==============================================================================
struct ERect
{
    // These are edges, not a size: width is right minus left and height is bottom minus top.
    // VstInt16 caps every coordinate at 32767.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

struct VstPinProperties
{
    // label (64) plus two VstInt32 (4 + 4) puts shortLabel at 72. Its 8 bytes plus the 48 of
    // future make 128 bytes in all.
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

enum VstPlugCategory
{
    // Only the first name has an explicit value; each later one counts up by one. So
    // kPlugCategEffect is 1, kPlugCategShell 10, kPlugCategGenerator 11 and kPlugCategMaxCount 12.
    // Inserting a name in the middle would shift every value after it.
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    kPlugCategMaxCount
};

//==============================================================================
struct VstSpeakerProperties
{
    // The four floats take 16 bytes and name takes 64, so type lands at 80. With the 28 bytes of
    // future, the struct is 112 bytes.
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstMaxNameLen];
    VstInt32 type;
    char future[28];
};

// Eight speakers, as in the original headers: JUCE sizes its allocations from
// sizeof (VstSpeakerArrangement) and writes numChannels entries into it.
struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    // The size is fixed: 8 bytes of header plus 8 * 112 makes 904 bytes.
    VstSpeakerProperties speakers[8];
};

enum VstSpeakerType
{
    // Speaker types start at 1, so a type of 0 matches none of these names.
    kSpeakerL    = 1,
    kSpeakerR    = 2,
    kSpeakerC    = 3,
    kSpeakerLfe  = 4,
    kSpeakerLs   = 5,
    kSpeakerRs   = 6,
    kSpeakerLc   = 7,
    kSpeakerRc   = 8,
    kSpeakerS    = 9,
    kSpeakerSl   = 10,
    kSpeakerSr   = 11,
    kSpeakerTm   = 12,
    kSpeakerTfl  = 13,
    kSpeakerTfc  = 14,
    kSpeakerTfr  = 15,
    kSpeakerTrl  = 16,
    kSpeakerTrc  = 17,
    kSpeakerTrr  = 18,
    kSpeakerLfe2 = 19
};

enum VstSpeakerArrangementType
{
    // These values are signed. -2 and -1 come before the counted arrangements that start at 0, so
    // a VstInt32 holding them must not be used as an unsigned index.
    kSpeakerArrUserDefined     = -2,
    kSpeakerArrEmpty           = -1,
    kSpeakerArrMono            = 0,
    kSpeakerArrStereo          = 1,
    kSpeakerArrStereoSurround  = 2,
    kSpeakerArrStereoCenter    = 3,
    kSpeakerArrStereoSide      = 4,
    kSpeakerArrStereoCLfe      = 5,
    kSpeakerArr30Cine          = 6,
    kSpeakerArr30Music         = 7,
    kSpeakerArr31Cine          = 8,
    kSpeakerArr31Music         = 9,
    kSpeakerArr40Cine          = 10,
    kSpeakerArr40Music         = 11,
    kSpeakerArr41Cine          = 12,
    kSpeakerArr41Music         = 13,
    kSpeakerArr50              = 14,
    kSpeakerArr51              = 15,
    kSpeakerArr60Cine          = 16,
    kSpeakerArr60Music         = 17,
    kSpeakerArr61Cine          = 18,
    kSpeakerArr61Music         = 19,
    kSpeakerArr70Cine          = 20,
    kSpeakerArr70Music         = 21,
    kSpeakerArr71Cine          = 22,
    kSpeakerArr71Music         = 23,
    kSpeakerArr80Cine          = 24,
    kSpeakerArr80Music         = 25,
    kSpeakerArr81Cine          = 26,
    kSpeakerArr81Music         = 27,
    kSpeakerArr102             = 28
};

#pragma pack(pop)

// Layout checks for the 64-bit ABI hosts use (LP64 Linux, LLP64 Windows).
#if (defined(__x86_64__) || defined(__aarch64__)) && defined(__GNUC__)
static_assert (sizeof (VstEvent) == 32,                                       "VstEvent layout");
// These checks compile only where __GNUC__ is defined on x86-64 or AArch64. An MSVC build skips
// them, so a layout change there is not caught at compile time.
static_assert (sizeof (VstEvents) == 32,                                      "VstEvents layout");
static_assert (__builtin_offsetof (VstEvents, events) == 16,                  "VstEvents layout");
static_assert (sizeof (VstMidiEvent) == 32,                                   "VstMidiEvent layout");
static_assert (__builtin_offsetof (VstMidiEvent, midiData) == 24,             "VstMidiEvent layout");
static_assert (__builtin_offsetof (VstMidiEvent, noteOffVelocity) == 29,      "VstMidiEvent layout");
static_assert (sizeof (VstMidiSysexEvent) == 48,                              "VstMidiSysexEvent layout");
static_assert (__builtin_offsetof (VstMidiSysexEvent, resvd1) == 24,          "VstMidiSysexEvent layout");
static_assert (__builtin_offsetof (VstMidiSysexEvent, sysexDump) == 32,       "VstMidiSysexEvent layout");
static_assert (sizeof (VstTimeInfo) == 88,                                    "VstTimeInfo layout");
static_assert (__builtin_offsetof (VstTimeInfo, timeSigNumerator) == 64,      "VstTimeInfo layout");
static_assert (__builtin_offsetof (VstTimeInfo, flags) == 84,                 "VstTimeInfo layout");
static_assert (sizeof (ERect) == 8,                                           "ERect layout");
static_assert (sizeof (VstPinProperties) == 128,                              "VstPinProperties layout");
static_assert (__builtin_offsetof (VstPinProperties, shortLabel) == 72,       "VstPinProperties layout");
static_assert (sizeof (VstSpeakerProperties) == 112,                          "VstSpeakerProperties layout");
static_assert (__builtin_offsetof (VstSpeakerProperties, type) == 80,         "VstSpeakerProperties layout");
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112,                 "VstSpeakerArrangement layout");
static_assert (__builtin_offsetof (VstSpeakerArrangement, speakers) == 8,     "VstSpeakerArrangement layout");
#endif

#endif
