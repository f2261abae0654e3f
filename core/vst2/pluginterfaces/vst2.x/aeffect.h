/*  Tarsivo's own VST 2.4 plug-in interface, part 1: the effect record and the
    basic opcodes.

    Written for this project from the public ABI facts of the VST 2.4 interface
    (struct layouts, opcode and constant values, calling convention). It holds
    only the names that JUCE 7's VST2 plug-in wrapper and VST2 host use.

    JUCE includes this file inside `namespace Vst2`, so it includes no other
    header and anything that must stay visible outside that namespace
    (kVstVersion, VSTCALLBACK) is a macro.
*/

#ifndef TARSIVO_VST2_AEFFECT_H
#define TARSIVO_VST2_AEFFECT_H

#define kVstVersion 2400

// Hosts call through these pointers with the C calling convention; on 64-bit
// Windows __cdecl is the only convention, on 32-bit it is what hosts expect.
#if defined(_WIN32)
 #define VSTCALLBACK __cdecl
#else
 #define VSTCALLBACK
#endif

// Fixed-width types without <cstdint>: an include here would land inside the
// caller's namespace. VstIntPtr is the platform's intptr_t.
typedef short VstInt16;
typedef int   VstInt32;

#if defined(__INTPTR_TYPE__)
 typedef __INTPTR_TYPE__ VstIntPtr;
#elif defined(_WIN64)
 typedef __int64 VstIntPtr;
#else
 typedef int VstIntPtr;
#endif

// Hosts built with the original headers use 8-byte packing; every member
// below is naturally aligned at 8 or less, so this changes nothing but says it.
#pragma pack(push, 8)

struct AEffect;

typedef VstIntPtr (VSTCALLBACK* audioMasterCallback)      (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc)    (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef void      (VSTCALLBACK* AEffectProcessProc)       (AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void      (VSTCALLBACK* AEffectProcessDoubleProc) (AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
typedef void      (VSTCALLBACK* AEffectSetParameterProc)  (AEffect* effect, VstInt32 index, float parameter);
typedef float     (VSTCALLBACK* AEffectGetParameterProc)  (AEffect* effect, VstInt32 index);

struct AEffect
{
    VstInt32 magic;                                 // 'VstP'
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;                     // accumulating process, unused since 2.4
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;                               // host's own
    VstIntPtr resvd2;                               // host's own
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;                                   // plug-in's own
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor          = 1 << 0,
    effFlagsCanReplacing       = 1 << 4,
    effFlagsProgramChunks      = 1 << 5,
    effFlagsIsSynth            = 1 << 8,
    effFlagsNoSoundInStop      = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

enum AEffectOpcodes
{
    effOpen           = 0,
    effClose          = 1,
    effSetProgram     = 2,
    effGetProgram     = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel  = 6,
    effGetParamDisplay = 7,
    effGetParamName   = 8,
    effSetSampleRate  = 10,
    effSetBlockSize   = 11,
    effMainsChanged   = 12,
    effEditGetRect    = 13,
    effEditOpen       = 14,
    effEditClose      = 15,
    effEditIdle       = 19,
    effEditTop        = 20,
    effIdentify       = 22,
    effGetChunk       = 23,
    effSetChunk       = 24
};

enum AudioMasterOpcodes
{
    audioMasterAutomate     = 0,
    audioMasterVersion      = 1,
    audioMasterCurrentId    = 2,
    audioMasterIdle         = 3,
    audioMasterPinConnected = 4
};

enum VstStringConstants
{
    kVstMaxVendorStrLen  = 64,
    kVstMaxProductStrLen = 64
};

#pragma pack(pop)

#if (defined(__x86_64__) || defined(__aarch64__)) && defined(__GNUC__)
static_assert (sizeof (AEffect) == 192, "AEffect must match the 64-bit VST 2.4 layout");
static_assert (__builtin_offsetof (AEffect, dispatcher)             == 8,   "AEffect layout");
static_assert (__builtin_offsetof (AEffect, numPrograms)            == 40,  "AEffect layout");
static_assert (__builtin_offsetof (AEffect, flags)                  == 56,  "AEffect layout");
static_assert (__builtin_offsetof (AEffect, resvd1)                 == 64,  "AEffect layout");
static_assert (__builtin_offsetof (AEffect, initialDelay)           == 80,  "AEffect layout");
static_assert (__builtin_offsetof (AEffect, ioRatio)                == 92,  "AEffect layout");
static_assert (__builtin_offsetof (AEffect, object)                 == 96,  "AEffect layout");
static_assert (__builtin_offsetof (AEffect, uniqueID)               == 112, "AEffect layout");
static_assert (__builtin_offsetof (AEffect, processReplacing)       == 120, "AEffect layout");
static_assert (__builtin_offsetof (AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert (__builtin_offsetof (AEffect, future)                 == 136, "AEffect layout");
#endif

#endif
