// Drives a VST2 plug-in through its raw entry point with a host of our own,
// using only core/vst2's interface header. Every struct crosses the boundary
// exactly as a host allocates it (speaker arrangements at exactly
// sizeof (VstSpeakerArrangement), events in a VstEvents), so under
// AddressSanitizer a layout that disagrees with the plug-in shows up as a
// heap overflow.
//
//   vst2_entry_check <plug-in .so/.dll> [--expect-midi-echo]
//
// --expect-midi-echo: the plug-in sends the MIDI it receives straight back.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

// Included the way JUCE includes it, to prove it needs nothing from outside.
namespace Vst2
{
#include "pluginterfaces/vst2.x/aeffect.h"
#include "pluginterfaces/vst2.x/aeffectx.h"
}

using namespace Vst2;

namespace
{
// The same block size is told to the plug-in through effSetBlockSize, returned for
// audioMasterGetBlockSize and used for every buffer in checkProcessing, so these three places
// always agree.
constexpr int blockSize = 512;
// The plug-in receives this as the float opt of effSetSampleRate, but audioMasterGetSampleRate
// returns it truncated to an integer (44100).
constexpr float sampleRate = 44100.0f;
constexpr VstInt32 effectMagic = 0x56737450;   // 'VstP'

// These bytes are what checkProcessing sends and what the echo check compares against; sizeof
// gives their lengths of 3 and 6.
const unsigned char noteOn[3] { 0x90, 60, 100 };
const unsigned char sysex[6] { 0xf0, 0x01, 0x25, 0x06, 0x00, 0xf7 };

// Each call to check raises one of these counters, and main's exit status depends only on failed.
int passed = 0, failed = 0;

// Prints one PASS or FAIL line, adding ": " and the detail only when the detail is not empty. It
// returns ok so that a caller can stop after a failed precondition.
bool check (bool ok, const std::string& name, const std::string& detail = {})
{
    (ok ? passed : failed)++;
    std::printf ("%s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    return ok;
}

// What the plug-in sent back through audioMasterProcessEvents, copied out
// while the plug-in's own event list is still alive.
std::vector<std::vector<unsigned char>> midiFromPlugin;
// Nothing clears this flag, so a single unrecognised event from the plug-in during the run fails
// the "events from the plug-in" check.
bool malformedEventFromPlugin = false;

void recordEvents (const VstEvents* events)
{
    for (int i = 0; i < events->numEvents; ++i)
    {
        const auto* e = events->events[i];

        // An event is accepted only when its byteSize equals this host's own sizeof. A plug-in
        // built with a different layout is then flagged instead of being read through the wrong
        // struct.
        if (e->type == kVstMidiType && e->byteSize == (VstInt32) sizeof (VstMidiEvent))
        {
            const auto* m = reinterpret_cast<const VstMidiEvent*> (e);
            // Exactly three bytes are copied for every MIDI event, whatever message it carries.
            midiFromPlugin.emplace_back (m->midiData, m->midiData + 3);
        }
        else if (e->type == kVstSysExType && e->byteSize == (VstInt32) sizeof (VstMidiSysexEvent))
        {
            const auto* s = reinterpret_cast<const VstMidiSysexEvent*> (e);
            // Copies dumpBytes bytes through the plug-in's pointer, so an echoed six-byte dump
            // comes back as a six-element vector.
            midiFromPlugin.emplace_back (s->sysexDump, s->sysexDump + s->dumpBytes);
        }
        else
        {
            malformedEventFromPlugin = true;
        }
    }
}

// Answers only the opcodes listed and returns 0 for every other one. For the vendor and product
// requests it copies at most the maximum length minus one characters into the buffer the plug-in
// passes as ptr.
VstIntPtr VSTCALLBACK hostCallback (AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion:        return kVstVersion;
        // 44100.0f is returned as 44100.
        case audioMasterGetSampleRate:  return (VstIntPtr) sampleRate;
        case audioMasterGetBlockSize:   return blockSize;
        case audioMasterGetVendorString:  std::strncpy ((char*) ptr, "Tarsivo", kVstMaxVendorStrLen - 1);            return 1;
        case audioMasterGetProductString: std::strncpy ((char*) ptr, "vst2_entry_check", kVstMaxProductStrLen - 1);  return 1;
        case audioMasterProcessEvents:  recordEvents ((const VstEvents*) ptr); return 1;
        default:                        return 0;
    }
}

// Owns one loaded library. A failed load leaves handle null, and symbol() and the destructor both
// check for that before touching it.
class Module
{
public:
    explicit Module (const char* path)
    {
       #if defined(_WIN32)
        handle = LoadLibraryA (path);
       #else
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails the "load"
        // check here instead of at a later call.
        handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
       #endif
    }

    // In run, the module is destroyed at return, after effClose has already been dispatched.
    ~Module()
    {
        if (handle == nullptr)
            return;

       #if defined(_WIN32)
        FreeLibrary ((HMODULE) handle);
       #else
        dlclose (handle);
       #endif
    }

    void* symbol (const char* name) const
    {
       #if defined(_WIN32)
        return handle != nullptr ? (void*) GetProcAddress ((HMODULE) handle, name) : nullptr;
       #else
        return handle != nullptr ? dlsym (handle, name) : nullptr;
       #endif
    }

    std::string error() const
    {
       #if defined(_WIN32)
        return "LoadLibrary error " + std::to_string (GetLastError());
       #else
        const char* e = dlerror();
        return e != nullptr ? e : "";
       #endif
    }

    bool isOpen() const { return handle != nullptr; }

private:
    void* handle = nullptr;
};

// Holds the AEffect without owning it. Every opcode goes through the plug-in's own dispatcher,
// with 0 or null for the arguments left out.
struct Effect
{
    AEffect* e;

    VstIntPtr dispatch (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return e->dispatcher (e, opcode, index, value, ptr, opt);
    }

    std::string programName (int index) const
    {
        // The buffer is zeroed, so if the plug-in writes nothing the result is an empty string.
        char name[256] {};
        dispatch (effGetProgramNameIndexed, index, 0, name);
        return name;
    }

    // The plug-in owns the chunk memory only until the next call, so copy it.
    std::vector<char> chunk (bool currentProgramOnly) const
    {
        void* data = nullptr;
        // The plug-in writes its pointer into data and returns the size; index 1 asks for the
        // current program and 0 for the whole bank. A size of 0 or less, or a null pointer, gives
        // an empty vector, and the checks treat that as a failure.
        const auto size = dispatch (effGetChunk, currentProgramOnly ? 1 : 0, 0, &data);
        return size > 0 && data != nullptr ? std::vector<char> ((const char*) data, (const char*) data + size)
                                           : std::vector<char>();
    }

    void setChunk (bool currentProgramOnly, std::vector<char>& bytes) const
    {
        // The size goes in value and the pointer in ptr. The reference is non-const because data()
        // has to yield a writable pointer.
        dispatch (effSetChunk, currentProgramOnly ? 1 : 0, (VstIntPtr) bytes.size(), bytes.data());
    }
};

std::unique_ptr<VstSpeakerArrangement> stereoArrangement()
{
    // make_unique value-initialises the struct, so every field other than the four set below is
    // zero.
    auto arr = std::make_unique<VstSpeakerArrangement>();
    arr->type = kSpeakerArrStereo;
    arr->numChannels = 2;
    arr->speakers[0].type = kSpeakerL;
    arr->speakers[1].type = kSpeakerR;
    return arr;
}

bool isStereo (const VstSpeakerArrangement* arr)
{
    // Accepts only stereo with exactly two channels in L then R order, and rejects null, which is
    // what an unfilled getter result leaves.
    return arr != nullptr && arr->type == kSpeakerArrStereo && arr->numChannels == 2
        && arr->speakers[0].type == kSpeakerL && arr->speakers[1].type == kSpeakerR;
}

float testSignal (int channel, int sample)
{
    // The signal depends only on channel and sample, so the comparison recomputes it instead of
    // storing it. Each channel has its own frequency and offset, so swapped channels also count as
    // differing: at sample 0, channel 0 is 0 and channel 1 is 0.001.
    return 0.5f * std::sin ((float) sample * 0.05f * (float) (channel + 1)) + 0.001f * (float) channel;
}

void checkSpeakers (const Effect& fx)
{
    auto in = stereoArrangement();
    auto out = stereoArrangement();
    // For this opcode the input arrangement travels in value, cast to an integer, and the output
    // arrangement in ptr. Any non-zero return counts as accepted.
    check (fx.dispatch (effSetSpeakerArrangement, 0, (VstIntPtr) in.get(), out.get()) != 0,
           "effSetSpeakerArrangement", "stereo in / stereo out accepted");

    VstSpeakerArrangement* gotIn = nullptr;
    VstSpeakerArrangement* gotOut = nullptr;
    // The plug-in writes pointers to its own arrangements through the two addresses passed here.
    const auto result = fx.dispatch (effGetSpeakerArrangement, 0, (VstIntPtr) &gotIn, &gotOut);
    check (result != 0 && isStereo (gotIn) && isStereo (gotOut), "effGetSpeakerArrangement",
           "stereo L/R on both sides");
}

void checkBankChunk (const Effect& fx)
{
    // The whole bank is fetched before any edit, so it serves as the saved state to restore.
    auto bank = fx.chunk (false);

    if (! check (! bank.empty(), "effGetChunk bank", std::to_string (bank.size()) + " bytes"))
        return;

    const auto originalName = fx.programName (3);

    // Rename a program, then restore the saved bank over the rename. The bank
    // holds the programs, not unstored edits, so only the name is compared.
    char newName[kVstMaxProductStrLen] = "Entry Check";
    // Program 3 is renamed while it is current, then program 0 is selected, so the name is later
    // read back by index and not as the current program.
    fx.dispatch (effSetProgram, 0, 3);
    fx.dispatch (effSetProgramName, 0, 0, newName);
    fx.dispatch (effSetProgram, 0, 0);

    fx.setChunk (false, bank);

    // programName is called twice: once for the comparison and once for the detail text.
    check (fx.programName (3) == originalName, "effSetChunk bank program name", "\"" + fx.programName (3) + "\"");
    check (fx.chunk (false) == bank, "bank chunk round trip", "same bytes back");
}

void checkProgramChunk (const Effect& fx)
{
    fx.dispatch (effSetProgram, 0, 5);
    // Parameter 0 of program 5 is read before its chunk is fetched. With no parameters, this and
    // the later parameter check pass trivially.
    const float originalValue = fx.e->numParams > 0 ? fx.e->getParameter (fx.e, 0) : 0.0f;
    auto program = fx.chunk (true);

    if (! check (! program.empty(), "effGetChunk program", std::to_string (program.size()) + " bytes"))
        return;

    if (fx.e->numParams > 0)
        fx.e->setParameter (fx.e, 0, originalValue > 0.5f ? 0.1f : 0.9f);

    fx.setChunk (true, program);

    check (fx.e->numParams == 0 || std::abs (fx.e->getParameter (fx.e, 0) - originalValue) < 1.0e-4f,
           "effSetChunk program parameter");
    check (fx.chunk (true) == program, "program chunk round trip", "same bytes back");
}

void checkProcessing (const Effect& fx, bool expectMidiEcho)
{
    // Resume and start processing before any events or audio; the end of the function undoes both
    // in reverse order.
    fx.dispatch (effMainsChanged, 0, 1);
    fx.dispatch (effStartProcess);

    VstMidiEvent note {};
    note.type = kVstMidiType;
    note.byteSize = sizeof (VstMidiEvent);
    std::memcpy (note.midiData, noteOn, sizeof (noteOn));

    // The dump lives until this function returns, past processReplacing, because sx.sysexDump
    // points into it.
    std::vector<char> dump (sysex, sysex + sizeof (sysex));
    VstMidiSysexEvent sx {};
    sx.type = kVstSysExType;
    sx.byteSize = sizeof (VstMidiSysexEvent);
    sx.deltaFrames = 10;
    sx.dumpBytes = (VstInt32) dump.size();
    sx.sysexDump = dump.data();

    VstEvents events {};
    // The count must match the two entries filled just below.
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<VstEvent*> (&note);
    events.events[1] = reinterpret_cast<VstEvent*> (&sx);
    fx.dispatch (effProcessEvents, 0, 0, &events);

    const int numIn = fx.e->numInputs, numOut = fx.e->numOutputs;
    // One buffer is made for every pin the plug-in reports. Outputs start at zero, so an output
    // the plug-in leaves untouched does not match the input.
    std::vector<std::vector<float>> inData ((size_t) numIn, std::vector<float> (blockSize));
    std::vector<std::vector<float>> outData ((size_t) numOut, std::vector<float> (blockSize, 0.0f));
    std::vector<float*> ins, outs;

    for (int ch = 0; ch < numIn; ++ch)
    {
        for (int i = 0; i < blockSize; ++i)
            inData[(size_t) ch][(size_t) i] = testSignal (ch, i);

        ins.push_back (inData[(size_t) ch].data());
    }

    for (auto& o : outData)
        outs.push_back (o.data());

    // A single block of blockSize frames is processed.
    fx.e->processReplacing (fx.e, ins.data(), outs.data(), blockSize);

    // Only the stereo pair set up above carries audio; the plug-in may report
    // more pins, which the host still has to supply.
    int wrong = 0;

    // Compares at most the first two channels, and fewer if the plug-in has fewer pins: with 2 in
    // and 4 out, channels 0 and 1 are compared to within 1e-6.
    for (int ch = 0; ch < std::min ({ numIn, numOut, 2 }); ++ch)
        for (int i = 0; i < blockSize; ++i)
            if (std::abs (outData[(size_t) ch][(size_t) i] - testSignal (ch, i)) > 1.0e-6f)
                ++wrong;

    check (numIn >= 2 && numOut >= 2 && wrong == 0, "processReplacing",
           std::to_string (numIn) + " in / " + std::to_string (numOut) + " out, "
               + std::to_string (wrong) + " samples differ from the input");

    check (! malformedEventFromPlugin, "events from the plug-in",
           std::to_string (midiFromPlugin.size()) + " received, all well formed");

    if (expectMidiEcho)
    {
        const std::vector<unsigned char> wantNote (noteOn, noteOn + sizeof (noteOn));
        const std::vector<unsigned char> wantSysex (sysex, sysex + sizeof (sysex));
        // The echo must be exactly two messages, the note first and then the sysex; any extra
        // event fails the check.
        const bool echoed = midiFromPlugin.size() == 2 && midiFromPlugin[0] == wantNote && midiFromPlugin[1] == wantSysex;
        check (echoed, "midi echo", "note-on and sysex came back unchanged");
    }

    fx.dispatch (effStopProcess);
    fx.dispatch (effMainsChanged, 0, 0);
}

int run (const char* path, bool expectMidiEcho)
{
    Module module (path);

    if (! check (module.isOpen(), "load", module.isOpen() ? path : module.error()))
        return 1;

    using EntryPoint = AEffect* (VSTCALLBACK*) (audioMasterCallback);
    // The address that symbol() returns is cast to the entry-point signature.
    auto entry = (EntryPoint) module.symbol ("VSTPluginMain");

    if (! check (entry != nullptr, "VSTPluginMain exported"))
        return 1;

    // The plug-in receives hostCallback here and may call it before this returns.
    AEffect* effect = entry (hostCallback);

    // The magic is checked before any other field of the AEffect is trusted, and the run stops on
    // a mismatch.
    if (! check (effect != nullptr && effect->magic == effectMagic, "entry returns an effect", "magic 'VstP'"))
        return 1;

    const Effect fx { effect };
    std::printf ("INFO effect: %d in, %d out, %d params, %d programs, flags 0x%x, id 0x%08x, version %d\n",
                 effect->numInputs, effect->numOutputs, effect->numParams, effect->numPrograms,
                 (unsigned) effect->flags, (unsigned) effect->uniqueID, effect->version);

    // A failure here is counted, but the run goes on.
    check ((effect->flags & effFlagsCanReplacing) != 0 && (effect->flags & effFlagsProgramChunks) != 0,
           "flags", "processReplacing and chunk state");

    fx.dispatch (effOpen);
    // effGetVstVersion is dispatched twice: once for the comparison and once for the detail text.
    check (fx.dispatch (effGetVstVersion) == kVstVersion, "effGetVstVersion", std::to_string (fx.dispatch (effGetVstVersion)));

    // VST2 hosts show and compare the plug-in's version as a plain number.
    const auto vendorVersion = fx.dispatch (effGetVendorVersion);
    check (vendorVersion == 300 && effect->version == 300, "effGetVendorVersion",
           std::to_string (vendorVersion) + ", effect version " + std::to_string (effect->version));

    char name[256] {};
    fx.dispatch (effGetEffectName, 0, 0, name);
    std::printf ("INFO name: \"%s\", program 0 \"%s\"\n", name, fx.programName (0).c_str());

    // The sample rate goes in the float opt and the block size in value.
    fx.dispatch (effSetSampleRate, 0, 0, nullptr, sampleRate);
    fx.dispatch (effSetBlockSize, 0, blockSize);

    checkSpeakers (fx);
    checkBankChunk (fx);
    // Nothing after this call changes the program, so processing runs with program 5 selected.
    checkProgramChunk (fx);
    checkProcessing (fx, expectMidiEcho);

    fx.dispatch (effClose);   // the plug-in frees itself here
    return 0;
}
}

int main (int argc, char* argv[])
{
    // Accepts two or three arguments, and a third must be exactly the flag. A usage error exits
    // with 2, which is distinct from the 1 used for failed checks.
    if (argc < 2 || (argc == 3 && std::strcmp (argv[2], "--expect-midi-echo") != 0) || argc > 3)
    {
        std::fprintf (stderr, "usage: vst2_entry_check <plug-in> [--expect-midi-echo]\n");
        return 2;
    }

    // run's return value is ignored: an early return has already counted a failure through check,
    // so the exit status comes from failed alone.
    run (argv[1], argc == 3);
    std::printf ("vst2-entry-check: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
