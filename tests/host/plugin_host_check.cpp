// Headless host check: loads a built VST3 or VST2 plug-in the way a JUCE host
// does and checks what hosts rely on: its name and its file's name, parameter
// and program counts, parameter defaults equal to a fresh instance's values,
// bank and program state surviving a trip into a fresh instance, and audio
// passing through a processed block. One line per check,
// non-zero exit on any failure.
//
// With --midi-log it checks instead what the host's MIDI makes the synth
// hear: the plug-in's MIDI output is then a file (the plug-in's
// TARSIVO_MIDI_LOG seam, which this check sets), chosen as the output in the
// port file of the settings folder under HOME.
//
//   plugin_host_check --format VST3|VST --file <path>
//                     [--expect-name "Mopho VST"] [--expect-params N] [--expect-programs 128]
//                     [--midi-log <path>]

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>

namespace
{
struct Options
{
    juce::String format, file, expectName, midiLog;
    int expectParams = -1;
    int expectPrograms = -1;
};

std::optional<Options> parseOptions (const juce::StringArray& args)
{
    Options o;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& key = args[i];
        const bool hasValue = i + 1 < args.size();
        const auto value = hasValue ? args[i + 1] : juce::String();

        if (! hasValue)
            return std::nullopt;

        if (key == "--format")               o.format = value;
        else if (key == "--file")            o.file = value;
        else if (key == "--expect-name")     o.expectName = value;
        else if (key == "--expect-params")   o.expectParams = value.getIntValue();
        else if (key == "--expect-programs") o.expectPrograms = value.getIntValue();
        else if (key == "--midi-log")        o.midiLog = value;
        else                                 return std::nullopt;

        ++i;
    }

    if ((o.format != "VST3" && o.format != "VST") || o.file.isEmpty())
        return std::nullopt;

    return o;
}

class Report
{
public:
    bool check (bool ok, const juce::String& name, const juce::String& detail = {})
    {
        (ok ? passed : failed)++;
        line (ok ? "PASS" : "FAIL", name, detail);
        return ok;
    }

    void skip (const juce::String& name, const juce::String& reason)
    {
        ++skipped;
        line ("SKIP", name, reason);
    }

    void info (const juce::String& name, const juce::String& detail) { line ("INFO", name, detail); }

    int finish() const
    {
        std::cout << "host-check: " << passed << " passed, " << failed << " failed, " << skipped << " skipped" << std::endl;
        return failed == 0 ? 0 : 1;
    }

private:
    static void line (const char* tag, const juce::String& name, const juce::String& detail)
    {
        std::cout << tag << ' ' << name << (detail.isEmpty() ? juce::String() : ": " + detail) << std::endl;
    }

    int passed = 0, failed = 0, skipped = 0;
};

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int renamedProgram = 3;
constexpr int programForStateTrip = 5;

juce::String quoted (const juce::String& s) { return s.quoted(); }

juce::MemoryBlock bankState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    return mb;
}

juce::MemoryBlock programState (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock mb;
    p.getCurrentProgramStateInformation (mb);
    return mb;
}

juce::AudioProcessorParameter* firstParameter (juce::AudioPluginInstance& p)
{
    const auto& params = p.getParameters();
    return params.isEmpty() ? nullptr : params[0];
}

bool nearlyEqual (float a, float b) { return std::abs (a - b) < 1.0e-4f; }

// A signal no plug-in produces by itself, different on each channel, so a
// swapped, silenced or attenuated channel shows.
float testSignal (int channel, int sample)
{
    return 0.5f * std::sin ((float) sample * 0.05f * (float) (channel + 1)) + 0.001f * (float) channel;
}

class HostCheck
{
public:
    HostCheck (const Options& o, Report& r) : options (o), report (r) {}

    void run()
    {
        formatManager.addDefaultFormats();
        format = findFormat();

        if (! report.check (format != nullptr, "format", options.format + " hosting compiled in"))
            return;

        // Hosts that list plug-ins by their files show this name.
        if (options.expectName.isNotEmpty())
        {
            const auto fileName = juce::File (options.file).getFileNameWithoutExtension();
            report.check (fileName == options.expectName, "file name",
                          quoted (fileName) + " (expected " + quoted (options.expectName) + ")");
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, options.file);

        if (! report.check (! found.isEmpty(), "scan", juce::String (found.size()) + " type(s) in " + options.file))
            return;

        description = *found[0];
        report.info ("description", quoted (description.name) + " by " + quoted (description.manufacturerName)
                                       + ", version " + description.version
                                       + ", instrument " + juce::String (description.isInstrument ? "yes" : "no")
                                       + ", " + juce::String (description.numInputChannels) + " in / "
                                       + juce::String (description.numOutputChannels) + " out");

        if (options.midiLog.isNotEmpty())
        {
            checkHostMidi();
            return;
        }

        auto first = load ("load");

        if (first == nullptr)
            return;

        checkIdentity (*first);
        checkDefaults (*first);
        checkBankTrip (*first);
        checkProgramTrip();
        checkAudio ({ 2, 2 }, true);
        checkAudio ({ 2, 4 }, false);
    }

private:
    struct Channels { int in, out; };

    juce::AudioPluginFormat* findFormat()
    {
        for (auto* f : formatManager.getFormats())
            if (f->getName() == options.format)
                return f;

        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& checkName)
    {
        juce::String error;
        auto instance = formatManager.createPluginInstance (description, sampleRate, blockSize, error);
        report.check (instance != nullptr, checkName, instance != nullptr ? juce::String ("created") : error);
        return instance;
    }

    void checkIdentity (juce::AudioPluginInstance& p)
    {
        const auto name = p.getName();

        if (options.expectName.isNotEmpty())
            report.check (name == options.expectName, "name", quoted (name) + " (expected " + quoted (options.expectName) + ")");
        else
            report.info ("name", quoted (name));

        const auto& params = p.getParameters();
        const int numParams = params.size();

        if (options.expectParams >= 0)
            report.check (numParams == options.expectParams, "parameters",
                          juce::String (numParams) + " (expected " + juce::String (options.expectParams) + ")");
        else
            report.info ("parameters", juce::String (numParams));

        for (int i = 0; i < juce::jmin (numParams, 4); ++i)
            report.info ("parameter " + juce::String (i), quoted (params[i]->getName (64)) + " = " + params[i]->getCurrentValueAsText());

        // Hosts commonly offer only these for automation.
        int automatable = 0;
        for (auto* param : params)
            automatable += param->isAutomatable() ? 1 : 0;
        report.info ("automatable parameters", juce::String (automatable) + ", last "
                                                  + quoted (params.isEmpty() ? juce::String() : params.getLast()->getName (64)));

        // A parameter without a title is a blank automation lane in a host,
        // and Steinberg's validator refuses the plug-in for it.
        juce::StringArray untitled;
        for (int i = 0; i < numParams; ++i)
            if (params[i]->getName (64).trim().isEmpty())
                untitled.add (juce::String (i));

        report.check (untitled.isEmpty(), "parameters titled",
                      untitled.isEmpty() ? juce::String (numParams) + " of " + juce::String (numParams)
                                         : "no title: " + untitled.joinIntoString (", "));

        // A VST3 host addresses parameters by ID; two parameters sharing one
        // means automation and state of one of them silently go to the other.
        std::map<juce::String, juce::String> owners;
        juce::StringArray clashes;

        for (auto* param : params)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
                if (auto [it, added] = owners.emplace (hosted->getParameterID(), param->getName (64)); ! added)
                    clashes.add (hosted->getParameterID() + " (" + quoted (it->second) + ", " + quoted (param->getName (64)) + ")");

        report.check (clashes.isEmpty(), "parameter ids unique",
                      clashes.isEmpty() ? juce::String (owners.size()) + " ids" : "shared: " + clashes.joinIntoString (", "));

        const int numPrograms = p.getNumPrograms();

        if (options.expectPrograms >= 0)
            report.check (numPrograms == options.expectPrograms, "programs",
                          juce::String (numPrograms) + " (expected " + juce::String (options.expectPrograms) + ")");
        else
            report.info ("programs", juce::String (numPrograms));

        for (int i = 0; i < juce::jmin (numPrograms, 4); ++i)
            report.info ("program " + juce::String (i), quoted (p.getProgramName (i)));
    }

    // A host that does not copy the plug-in's state into its VST3 controller
    // shows each parameter at the default the controller reports until the
    // value first changes, and "reset to default" sets it: a fresh instance's
    // values must be its defaults. The VST2 format carries no defaults.
    void checkDefaults (juce::AudioPluginInstance& p)
    {
        if (options.format != "VST3")
        {
            report.skip ("parameter defaults", "the " + options.format + " format reports no defaults");
            return;
        }

        const auto& params = p.getParameters();
        juce::StringArray differing;

        for (auto* param : params)
            if (! nearlyEqual (param->getDefaultValue(), param->getValue()))
                differing.add (quoted (param->getName (64)) + " " + juce::String (param->getDefaultValue(), 4)
                               + " for " + juce::String (param->getValue(), 4));

        report.check (differing.isEmpty(), "parameter defaults",
                      differing.isEmpty() ? juce::String (params.size()) + " equal to the starting values"
                                          : juce::String (differing.size()) + " differ, first: "
                                                + differing.joinIntoString (", ").substring (0, 300));
    }

    // Save the whole bank from an instance with a renamed program, load it into
    // a fresh one and expect the name and the very same bytes back, as a host's
    // project reload does. The bank holds the programs; a parameter edit that
    // was not stored into a program is not part of it, so none is made here.
    void checkBankTrip (juce::AudioPluginInstance& source)
    {
        const juce::String newName ("Host Check 3");   // hosts cut program names at 24 characters
        bool renamed = false;

        if (source.getNumPrograms() > renamedProgram)
        {
            // JUCE's VST2 host only renames the current program.
            source.setCurrentProgram (renamedProgram);
            source.changeProgramName (renamedProgram, newName);
            renamed = source.getProgramName (renamedProgram) == newName;

            if (! renamed)
                report.skip ("program rename", "the " + options.format + " host does not pass renames to the plug-in");
        }

        const auto saved = bankState (source);

        if (! report.check (saved.getSize() > 0, "bank state saved", juce::String (saved.getSize()) + " bytes"))
            return;

        auto fresh = load ("load second instance");

        if (fresh == nullptr)
            return;

        fresh->setStateInformation (saved.getData(), (int) saved.getSize());

        // A host restores the selected program along with the bank.
        if (source.getNumPrograms() > renamedProgram)
            fresh->setCurrentProgram (source.getCurrentProgram());

        if (renamed)
            report.check (fresh->getProgramName (renamedProgram) == newName, "bank trip program name",
                          quoted (fresh->getProgramName (renamedProgram)));

        const auto reloaded = bankState (*fresh);
        report.check (reloaded == saved, "bank trip bytes",
                      juce::String (reloaded.getSize()) + " bytes back for " + juce::String (saved.getSize()) + " saved");
    }

    void checkProgramTrip()
    {
        auto source = load ("load program source");
        auto target = load ("load program target");

        if (source == nullptr || target == nullptr)
            return;

        if (source->getNumPrograms() > programForStateTrip)
        {
            source->setCurrentProgram (programForStateTrip);
            target->setCurrentProgram (programForStateTrip);
        }

        // The program state is the program being edited, so an unstored edit
        // travels with it. Expect what the plug-in kept, which a stepped
        // parameter rounds.
        auto* param = firstParameter (*source);
        float editedValue = 0.0f;

        if (param != nullptr)
        {
            param->setValueNotifyingHost (0.625f);
            editedValue = param->getValue();
        }

        const auto saved = programState (*source);

        if (saved.isEmpty())
        {
            // JUCE's VST3 host has no per-program state: VST3 presets are whole states.
            if (options.format == "VST3")
                report.skip ("program state", "the VST3 host keeps no per-program state");
            else
                report.check (false, "program state saved", "empty");

            return;
        }

        report.check (true, "program state saved", juce::String (saved.getSize()) + " bytes");
        target->setCurrentProgramStateInformation (saved.getData(), (int) saved.getSize());

        if (auto* targetParam = firstParameter (*target); param != nullptr && targetParam != nullptr)
            report.check (nearlyEqual (targetParam->getValue(), editedValue), "program trip parameter",
                          juce::String (targetParam->getValue(), 4) + " (expected " + juce::String (editedValue, 4) + ")");

        const auto reloaded = programState (*target);
        report.check (reloaded == saved, "program trip bytes",
                      juce::String (reloaded.getSize()) + " bytes back for " + juce::String (saved.getSize()) + " saved");
    }

    void checkAudio (Channels channels, bool required)
    {
        const auto name = "audio " + juce::String (channels.in) + " in / " + juce::String (channels.out) + " out";
        auto p = load ("load for " + name);

        if (p == nullptr)
            return;

        auto layout = p->getBusesLayout();

        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        {
            report.check (false, name, "the plug-in has no main input or output bus");
            return;
        }

        layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (channels.in);
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (channels.out);

        if (! p->setBusesLayout (layout))
        {
            if (required)
                report.check (false, name, "layout refused");
            else
                report.skip (name, "layout refused by the plug-in or the format");

            return;
        }

        p->prepareToPlay (sampleRate, blockSize);

        const int numIn = p->getTotalNumInputChannels();
        const int numOut = p->getTotalNumOutputChannels();
        juce::AudioBuffer<float> buffer (juce::jmax (numIn, numOut), blockSize);
        buffer.clear();

        for (int ch = 0; ch < numIn; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, testSignal (ch, i));

        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        p->releaseResources();

        int wrongSamples = 0;

        for (int ch = 0; ch < juce::jmin (channels.in, numOut); ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (! nearlyEqual (buffer.getSample (ch, i), testSignal (ch, i)))
                    ++wrongSamples;

        report.check (wrongSamples == 0 && numIn == channels.in && numOut == channels.out, name,
                      juce::String (numIn) + " in / " + juce::String (numOut) + " out, "
                          + juce::String (wrongSamples) + " output samples differ from the input");
    }

    // One host block of MIDI at sample positions, and the bytes the synth
    // must hear for it.
    struct HostEvent
    {
        juce::MidiMessage message;
        int position;
        bool reachesSynth;
    };

    // The host plays a note with the sustain pedal, the modulation wheel,
    // pitch bend and channel pressure, and an NRPN controller that stays
    // back. Each controller precedes its note in the block: JUCE's VST3
    // hosting hands all of a block's controllers over at its start.
    static std::vector<std::vector<HostEvent>> hostBlocks()
    {
        using M = juce::MidiMessage;
        return {
            { { M::controllerEvent (1, 64, 127), 0, true },
              { M::controllerEvent (1, 1, 40), 0, true },
              { M::pitchWheel (1, 12000), 0, true },
              { M::channelPressureChange (1, 70), 0, true },
              { M::controllerEvent (1, 99, 5), 0, false },
              { M::noteOn (1, 60, (juce::uint8) 100), 100, true } },
            { { M::noteOff (1, 60), 100, true } },
            { { M::controllerEvent (1, 64, 0), 0, true } },
        };
    }

    static juce::String hexOf (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }

    // The channel messages in the log (the plug-in may ask the synth for its
    // settings too), one hex line each.
    static juce::StringArray channelMessagesIn (const juce::File& log)
    {
        juce::StringArray lines, channel;
        lines.addLines (log.loadFileAsString());

        for (const auto& line : lines)
        {
            const auto status = line.substring (0, 2).getHexValue32();
            if (status >= 0x80 && status < 0xf0)
                channel.add (line.trim());
        }

        return channel;
    }

    void checkHostMidi()
    {
        const juce::File log (options.midiLog);
        log.deleteFile();

        // The log output as the plug-in's saved output: the port file names it.
        const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ormvale");
        const juce::String portFile = juce::String ("NONE") + juce::String::charToString (0x0f) + "Tarsivo MIDI Log"
                                    + juce::String::charToString (0x10) + "NONE" + juce::String::charToString (0x11)
                                    + "0" + juce::String::charToString (0x12);
        settings.createDirectory();
        settings.getChildFile ("zendrafoil.dat").replaceWithText (portFile);

        auto p = load ("load");
        if (p == nullptr)
            return;

        p->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> audio (juce::jmax (2, p->getTotalNumOutputChannels()), blockSize);
        juce::StringArray expected, heldBack;

        for (const auto& block : hostBlocks())
        {
            juce::MidiBuffer midi;
            for (const auto& e : block)
            {
                midi.addEvent (e.message, e.position);
                (e.reachesSynth ? expected : heldBack).add (hexOf (e.message));
            }

            audio.clear();
            p->processBlock (audio, midi);
        }

        // The plug-in's sender hands each message over at its time, a few
        // milliseconds on; a generous wait keeps a loaded machine from failing.
        juce::StringArray heard;
        for (int waited = 0; waited < 10000; waited += 20)
        {
            heard = channelMessagesIn (log);
            if (heard.size() >= expected.size())
                break;
            juce::Thread::sleep (20);
        }

        p->releaseResources();
        p.reset();
        heard = channelMessagesIn (log);

        // In VST3 the four controllers of the first block may come in any
        // order among themselves (JUCE's hosting hands them over by parameter
        // id, all at the block's start), each before the note. VST2 keeps the
        // host's order.
        const int together = options.format == "VST3" ? 4 : 1;
        auto sortedPart = [] (juce::StringArray a, int from, int to)
        {
            juce::StringArray part;
            for (int i = from; i < juce::jmin (to, a.size()); ++i)
                part.add (a[i]);
            part.sort (false);
            return part.joinIntoString (" ");
        };
        auto rest = [] (const juce::StringArray& a, int from)
        {
            juce::StringArray part;
            for (int i = from; i < a.size(); ++i)
                part.add (a[i]);
            return part.joinIntoString (" ");
        };

        const bool allHeard = heard.size() == expected.size()
                           && sortedPart (heard, 0, together) == sortedPart (expected, 0, together)
                           && rest (heard, together) == rest (expected, together);
        report.check (allHeard, "host MIDI reaches the synth",
                      "heard [" + heard.joinIntoString (" ") + "], expected [" + expected.joinIntoString (" ") + "]");

        juce::StringArray leaked;
        for (const auto& m : heldBack)
            if (heard.contains (m))
                leaked.add (m);
        report.check (leaked.isEmpty(), "host MIDI held back",
                      leaked.isEmpty() ? heldBack.joinIntoString (" ") + " not passed" : "passed: " + leaked.joinIntoString (" "));
    }

    const Options& options;
    Report& report;
    juce::AudioPluginFormatManager formatManager;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
};
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto options = parseOptions (args);

    if (! options)
    {
        std::cerr << "usage: plugin_host_check --format VST3|VST --file <path>"
                     " [--expect-name NAME] [--expect-params N] [--expect-programs N] [--midi-log PATH]" << std::endl;
        return 2;
    }

    // Read by the plug-in as each instance starts.
    if (options->midiLog.isNotEmpty())
    {
        const auto path = juce::File (options->midiLog).getFullPathName();
       #if JUCE_WINDOWS
        _putenv_s ("TARSIVO_MIDI_LOG", path.toRawUTF8());
       #else
        setenv ("TARSIVO_MIDI_LOG", path.toRawUTF8(), 1);
       #endif
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    Report report;

    // Listing the ports must work even on a machine with no MIDI hardware.
    report.info ("midi inputs", juce::String (juce::MidiInput::getAvailableDevices().size()));
    report.info ("midi outputs", juce::String (juce::MidiOutput::getAvailableDevices().size()));

    HostCheck (*options, report).run();
    return report.finish();
}
