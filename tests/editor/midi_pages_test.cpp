#include "controls/Check_But.h"
#include "controls/RateSlider.h"
#include "controls/VekBut.h"
#include "controls/VekLabel.h"
#include "core/SettingsFiles.h"
#include "editor/MIDI_Setup.h"
#include "editor/MIDI_scan.h"
#include "editor/MainComp.h"
#include "support/FakeClock.h"
#include "support/GuiTestHelpers.h"
#include "support/HeadlessEditor.h"
#include "support/MophoEmulator.h"
#include "support/PlayingHead.h"
#include "support/TempSettingsFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// Headless: pages are never on the desktop; mouse handlers get synthetic
// events and change messages are dispatched from the message queue by hand.
namespace
{
    bool isAmber (juce::Colour c)
    {
        return c.getRed() > 0xc0 && c.getRed() > c.getGreen() + 0x30 && c.getBlue() < 0x60;
    }

    juce::StringArray settingsOnDisk()
    {
        return parseSettingsText (readSettingsText (getSettingsFilePath()));
    }

    juce::StringArray portFileOnDisk()
    {
        return parsePortSettingsBytes (readWholeFile (getPortSettingsFilePath()));
    }

    bool isGlobalsRequest (const juce::MidiMessage& m)
    {
        const juce::uint8 request[] = { 0xf0, 0x01, 0x27, 0x0e, 0xf7 };
        return m.getRawDataSize() == 5 && std::memcmp (m.getRawData(), request, 5) == 0;
    }

    int countGlobalsRequests (RecordingOutput& out)
    {
        int n = 0;
        for (auto& m : out.takeMessages())
            n += isGlobalsRequest (m) ? 1 : 0;
        return n;
    }

    // The editor's root component on a headless processor with in-memory ports.
    struct Editor : public HeadlessEditor
    {
        explicit Editor (std::function<void (MemoryDeviceProvider&)> declareDevices = {})
        {
            if (declareDevices != nullptr)
                declareDevices (*tp.provider);

            open();
            dispatchQueuedMessages();
            tp.output->take();
        }

        MIDI_Setup& openMidiPage()
        {
            comp->showMidiSetup (true);
            return *comp->midiSetup;
        }
    };

    // A MIDI page whose port menus are only recorded, so a click can be
    // checked without a window.
    struct MenuRecordingSetup : public MIDI_Setup
    {
        using MIDI_Setup::MIDI_Setup;
        void showPortMenu (int code) override { shown.push_back (code); }
        std::vector<int> shown;
    };
}

//==============================================================================
// Each switch, ticked and cleared, as the page's change message that MainComp
// applies: the engine's option, its settings item in memory and on disk, and
// a fresh globals request as a connection probe.
TEST (MidiPage, SwitchesReachTheEngineAndTheSettingsFile)
{
    struct Row
    {
        const char* name;
        std::unique_ptr<Check_But> MIDI_Setup::* check;
        std::atomic<bool> MidiCntrState::* option;
        int code;
        int settingsItem;
    };

    const Row rows[] = {
        { "clock",          &MIDI_Setup::clockCheck,    &MidiCntrState::sendClock,      midiSetupClock,          44 },
        { "host -> port",   &MIDI_Setup::thruHostCheck, &MidiCntrState::thruHostToPort, midiSetupThruHostToPort, 8 },
        { "port -> host",   &MIDI_Setup::thruPortCheck, &MidiCntrState::thruPortToHost, midiSetupThruPortToHost, 47 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Editor editor;
        auto& page = editor.openMidiPage();
        auto& state = editor.state();
        auto* check = (page.*row.check).get();
        editor.tp.output->take();

        // The page opens on the engine's option.
        EXPECT_EQ (check->checked, (state.*row.option).load());

        for (const bool wanted : { ! (state.*row.option).load(), (state.*row.option).load() })
        {
            click (*check, 1, 1);
            ASSERT_EQ (check->checked, wanted);
            dispatchQueuedMessages();

            EXPECT_EQ (page.changeCode, row.code);
            EXPECT_EQ (page.changeValue, wanted ? 1 : 0);
            EXPECT_EQ ((state.*row.option).load(), wanted);
            EXPECT_EQ (state.settings[row.settingsItem], wanted ? "1" : "0");
            EXPECT_EQ (settingsOnDisk()[row.settingsItem], wanted ? "1" : "0");
            EXPECT_EQ (countGlobalsRequests (*editor.tp.output), 1);
        }
    }
}

// The latency block: the rate name and delay of the host's rate index, a
// moved slider reaching the engine's delay table and the settings file, the
// latency mode carried back unchanged.
TEST (MidiPage, LatencyDelayReachesTheEngineAndTheSettingsFile)
{
    Editor editor;
    auto& state = editor.state();
    state.rateIndex = 3;
    state.latencyMode = 100;
    state.delayTable[3] = 7;

    auto& sync = *editor.openMidiPage().syncBlock;
    EXPECT_EQ (sync.rateLabel->text, "96000 Hz");
    EXPECT_EQ (sync.delaySlider->value, 7);

    sync.delaySlider->setValue (12);
    dispatchQueuedMessages();

    EXPECT_EQ (sync.delays[3], 12);
    EXPECT_EQ (state.delayTable[3], 12);
    EXPECT_EQ (state.latencyMode, 100);
    EXPECT_EQ (state.settings[14], "12");     // the delay of rate index 3
    EXPECT_EQ (state.settings[17], "100");    // the latency mode

    // OK saves: the file holds the same.
    editor.comp->midiSetup->okButton->notifyListeners();
    dispatchQueuedMessages();
    EXPECT_EQ (editor.comp->midiSetup, nullptr);
    EXPECT_EQ (settingsOnDisk()[14], "12");
    EXPECT_EQ (settingsOnDisk()[17], "100");
}

TEST (MidiSync, ShowsTheStoredDelayQuietlyAndClampsIt)
{
    MIDI_Sync sync;

    struct Row { int rateIndex; juce::Array<int> delays; int shown; const char* name; };
    const Row rows[] = {
        { 0, { 5, 0, 0, 0, 0, 0, 0 },    5,    "44100 Hz" },
        { 1, { 0, 2000, 0, 0, 0, 0, 0 }, 1000, "48000 Hz" },
        { 2, { 0, 0, -4, 0, 0, 0, 0 },   0,    "88200 Hz" },
        { 4, { 0, 0, 0, 0, 9, 0, 0 },    9,    "176400 Hz" },
        { 5, { 0, 0, 0, 0, 0, 3, 0 },    3,    "192000 Hz" },
        { 9, { 1, 1, 1, 1, 1, 1, 1 },    0,    "" },
    };

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    sync.addChangeListener (&counter);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.rateIndex);
        sync.setValues (0, row.rateIndex, row.delays);
        EXPECT_EQ (sync.rateLabel->text, row.name);
        EXPECT_EQ (sync.delaySlider->value, row.shown);
    }

    sync.dispatchPendingMessages();
    EXPECT_EQ (counter.count, 0);

    // A slider change stores the delay of the shown rate and tells the owner.
    sync.setValues (0, 1, { 0, 0, 0, 0, 0, 0, 0 });
    sync.delaySlider->setValue (40);
    dispatchQueuedMessages();
    EXPECT_EQ (sync.delays, juce::Array<int> ({ 0, 40, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (counter.count, 1);

    sync.removeChangeListener (&counter);
}

//==============================================================================
// The port menus offer what the device provider reports; a choice opens that
// device through the engine, the lamp shows whether it opened, and the names
// go into the port file when the page closes.
TEST (MidiPage, PortMenusComeFromTheDeviceProviderAndOpenTheChoice)
{
    Editor editor ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("USB Keys", "in-usb");
        p.addInput ("Mopho Keyboard", "in-mopho");
        p.addOutput ("Mopho Keyboard", "out-mopho");
        p.addOutput ("Broken Out", "out-broken");
        p.failing.add ("out-broken");
    });

    auto& page = editor.openMidiPage();
    auto& state = editor.state();

    std::vector<int> ids;
    EXPECT_EQ (menuTexts (page.buildPortMenu (midiSetupInputPort), &ids),
               (std::vector<juce::String> { "NONE", "USB Keys", "Mopho Keyboard" }));
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (menuTexts (page.buildPortMenu (midiSetupOutputPort)),
               (std::vector<juce::String> { "NONE", "Mopho Keyboard", "Broken Out" }));

    // The second device: code 300 with value 2.
    page.applyPortChoice (midiSetupInputPort, 3);
    EXPECT_EQ (page.changeCode, (int) midiSetupInputPort);
    EXPECT_EQ (page.changeValue, 2);
    dispatchQueuedMessages();
    EXPECT_EQ (editor.tp.provider->log->openInputs, juce::StringArray ("in-mopho"));
    EXPECT_EQ (page.selectedInput, 2);
    EXPECT_TRUE (page.inputOpen);

    page.applyPortChoice (midiSetupOutputPort, 2);
    dispatchQueuedMessages();
    EXPECT_EQ (editor.tp.provider->log->openOutputs, juce::StringArray ("out-mopho"));
    EXPECT_TRUE (page.outputOpen);

    // A device that fails to open shows on display with its lamp dark.
    page.applyPortChoice (midiSetupOutputPort, 3);
    dispatchQueuedMessages();
    EXPECT_EQ (page.selectedOutput, 2);
    EXPECT_FALSE (page.outputOpen);
    EXPECT_FALSE (state.ports->isOutputOpen());

    // A dismissed menu changes nothing.
    page.changeCode = 0;
    page.applyPortChoice (midiSetupOutputPort, 0);
    dispatchQueuedMessages();
    EXPECT_EQ (page.changeCode, 0);
    EXPECT_EQ (page.selectedOutput, 2);

    page.applyPortChoice (midiSetupOutputPort, 2);
    dispatchQueuedMessages();
    page.okButton->notifyListeners();
    dispatchQueuedMessages();
    const auto names = portFileOnDisk();
    EXPECT_EQ (names[0], "Mopho Keyboard");
    EXPECT_EQ (names[1], "Mopho Keyboard");
}

// On a machine without MIDI devices both menus hold only "NONE", and the page
// says beside each port that no device is connected.
TEST (MidiPage, NoDeviceOffersOnlyNoneAndSaysSo)
{
    Editor bare;
    auto& page = bare.openMidiPage();

    EXPECT_EQ (page.inputNames, juce::StringArray ("NONE"));
    EXPECT_EQ (page.outputNames, juce::StringArray ("NONE"));
    EXPECT_TRUE (page.hasNoInputDevice());
    EXPECT_TRUE (page.hasNoOutputDevice());

    const auto inputNote = juce::Rectangle<int> (160, 62, 230, 16);
    const auto outputNote = juce::Rectangle<int> (160, 112, 230, 16);
    const auto without = paintToImage (page);
    EXPECT_GT (countPixels (without, inputNote, isAmber), 20);
    EXPECT_GT (countPixels (without, outputNote, isAmber), 20);

    Editor equipped ([] (MemoryDeviceProvider& p)
    {
        p.addInput ("USB Keys", "in-usb");
        p.addOutput ("USB Keys", "out-usb");
    });
    const auto with = paintToImage (equipped.openMidiPage());
    EXPECT_EQ (countPixels (with, inputNote, isAmber), 0);
    EXPECT_EQ (countPixels (with, outputNote, isAmber), 0);
}

// Only the boxes open a menu: x 61..349, the input box for 80 < y < 104 and
// the output box for 131 <= y <= 153.
TEST (MidiPage, ClicksOpenThePortMenuOfTheirBox)
{
    Editor editor;
    MenuRecordingSetup page (&editor.state());
    page.layoutPage (1191, 700);

    struct Row { int x, y; std::vector<int> menus; };
    const Row rows[] = {
        { 60, 90, {} },  { 350, 90, {} },  { 200, 80, {} },  { 200, 104, {} },
        { 61, 81, { 300 } },  { 349, 103, { 300 } },
        { 200, 130, {} },  { 200, 154, {} },  { 200, 131, { 302 } },  { 200, 153, { 302 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.x) + ", " + juce::String (row.y));
        page.shown.clear();
        page.mouseDown (mouseAt (page, row.x, row.y));
        EXPECT_EQ (page.shown, row.menus);
    }
}

TEST (MidiPage, SysexSizeChoiceIsShownKeptAndSendsNoChangeMessage)
{
    Editor editor;
    auto& page = editor.openMidiPage();
    EXPECT_EQ (page.sysexSizeLabel->text, "256");
    EXPECT_EQ (menuTexts (page.buildSysexSizeMenu()), (std::vector<juce::String> { "256", "SySex Size" }));

    page.changeCode = 0;
    page.applySysexSizeChoice (2);
    dispatchQueuedMessages();
    EXPECT_EQ (page.sysexSizeLabel->text, "SySex Size");
    EXPECT_EQ (editor.state().ports->sysexSizeChoice, 1);
    EXPECT_EQ (page.changeCode, 0);
    ASSERT_NE (editor.comp->midiSetup, nullptr);

    page.applySysexSizeChoice (0);   // dismissed
    EXPECT_EQ (page.sysexSizeLabel->text, "SySex Size");

    // Written with the port settings when the page closes.
    editor.comp->showMidiSetup (false);
    EXPECT_EQ (portFileOnDisk()[3], "1");
}

//==============================================================================
// The not-connected help page and its port scan.
namespace
{
    // Devices behind the port seam where one input and one output lead to the
    // emulated synth and every other device is a silent in-memory port.
    struct WiredProvider final : public MidiDeviceProvider
    {
        WiredProvider (MophoEmulator& e) : emulator (e) {}

        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            return isInput ? inputs : outputs;
        }

        // Every open is logged (the in-memory devices log themselves).
        std::unique_ptr<MidiInputPort> openInput (const juce::String& id, juce::MidiInputCallback* cb) override
        {
            attempts.add (id);
            if (busy.contains (id))
                return nullptr;

            if (id != synthInput)
                return std::make_unique<MemoryInput> (id, cb, log);

            log->inputOpens.add (id);
            return emulator.createInput (*cb);
        }

        std::unique_ptr<MidiOutputSink> openOutput (const juce::String& id) override
        {
            attempts.add (id);
            if (busy.contains (id))
                return nullptr;

            // The synth's output is recorded too, on its way to the synth.
            return std::make_unique<RecordingOutput> (id, log, id == synthOutput ? emulator.createOutput() : nullptr);
        }

        MophoEmulator& emulator;
        juce::Array<juce::MidiDeviceInfo> inputs, outputs;
        juce::String synthInput, synthOutput;
        std::shared_ptr<MemoryPortLog> log = std::make_shared<MemoryPortLog>();

        // Devices held by another program (their open fails), and every open
        // tried, failed ones included.
        juce::StringArray busy, attempts;
    };

    // A processor on a fresh settings folder whose synth sits behind the
    // second input and the second output (neither named after it).
    struct ScanRig
    {
        explicit ScanRig (bool synthPresent = true, bool anyDevices = true)
        {
            // The synth's globals as the editor needs them.
            emulator.setGlobal (4, 0);
            emulator.setGlobal (5, 0);
            emulator.setGlobal (6, 1);
            emulator.setGlobal (8, 0);

            start (synthPresent, anyDevices);
        }

        // A new instance on the same settings folder; the one before, if any,
        // is destroyed first, as a host unloads the plug-in.
        void start (bool synthPresent, bool anyDevices = true)
        {
            processor.reset();

            auto p = std::make_unique<WiredProvider> (emulator);
            provider = p.get();

            if (anyDevices)
            {
                provider->inputs.add ({ "USB Keys", "in-keys" });
                provider->inputs.add ({ "MIDI Interface 2", "in-2" });
                provider->outputs.add ({ "USB Keys", "out-keys" });
                provider->outputs.add ({ "MIDI Interface 2", "out-2" });
            }

            if (synthPresent)
            {
                provider->synthInput = "in-2";
                provider->synthOutput = "out-2";
            }

            processor = std::make_unique<NuvrelAudioProcessor> (std::move (p), false);
        }

        MidiCntrState& state() { return processor->midiState; }

        // Steps the scan as its timer would, letting the synth answer each
        // request before the next step; false if it never ended.
        bool runToEnd (MIDI_scan& scan)
        {
            for (int i = 0; i < 100 && scan.isScanning(); ++i)
            {
                emulator.waitUntilIdle();
                scan.advance (MIDI_scan::pairWaitMs);
            }
            return ! scan.isScanning();
        }

        TempSettingsFolder settings;   // first made, last removed
        MophoEmulator emulator;
        WiredProvider* provider = nullptr;
        std::unique_ptr<NuvrelAudioProcessor> processor;
    };

    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // A help page stepped by hand (its timer stopped), shown on a parent of
    // the editor's size.
    struct ScanOnParent
    {
        ScanOnParent (MidiCntrState& state, int width, int height) : scan (&state)
        {
            parent.setSize (width, height);
            scan.stopTimer();
            parent.addAndMakeVisible (scan);
        }

        juce::Component parent;
        MIDI_scan scan;
    };
}

// The synth answers only on the second pair of each list: the scan walks the
// pairs, keeps the one that answered twice, remembers it in the settings and
// the port file, and, with the synth's globals as needed, asks to be closed.
TEST (HelpPage, ScanFindsTheSynthKeepsThePairAndAsksToClose)
{
    ScanRig rig;
    auto& state = rig.state();
    state.connectionCheckOpen = true;

    MIDI_scan scan (&state);
    scan.stopTimer();   // stepped by hand
    ChangeCounter closeAsked;
    scan.addChangeListener (&closeAsked);

    ASSERT_TRUE (rig.runToEnd (scan));
    dispatchQueuedMessages();

    EXPECT_EQ (scan.getPhase(), MIDI_scan::Phase::found);
    EXPECT_EQ (closeAsked.count, 1);
    EXPECT_EQ (scan.getWidth(), 0);   // never showed anything
    EXPECT_TRUE (state.ports->isInputOpen());
    EXPECT_TRUE (state.ports->isOutputOpen());
    EXPECT_EQ (state.ports->selectedInput, 1);
    EXPECT_EQ (state.ports->selectedOutput, 1);

    // Every pair before it was tried, output by output: each output opened once.
    EXPECT_EQ (rig.provider->log->outputOpens, juce::StringArray ({ "out-keys", "out-2" }));
    EXPECT_EQ (rig.provider->log->inputOpens, juce::StringArray ({ "in-keys", "in-2", "in-keys", "in-2" }));

    EXPECT_EQ (state.settings[1], "1");
    EXPECT_EQ (state.settings[2], "1");
    EXPECT_EQ (settingsOnDisk()[1], "1");
    EXPECT_EQ (portFileOnDisk()[0], "MIDI Interface 2");
    EXPECT_EQ (portFileOnDisk()[1], "MIDI Interface 2");

    scan.removeChangeListener (&closeAsked);
}

// The synth found, but its globals stop the editor from working: the page
// shows the lines to correct, 20 pixels a line plus 50, and stays.
TEST (HelpPage, WrongSynthGlobalsShowTheSettingsToCorrect)
{
    ScanRig rig;
    rig.emulator.setGlobal (4, 1);   // parameters sent as CC
    rig.emulator.setGlobal (8, 1);   // MIDI out set to thru
    rig.state().connectionCheckOpen = true;

    ScanOnParent shown (rig.state(), 1191, 700);
    auto& scan = shown.scan;
    ChangeCounter closeAsked;
    scan.addChangeListener (&closeAsked);

    ASSERT_TRUE (rig.runToEnd (scan));
    dispatchQueuedMessages();

    EXPECT_EQ (closeAsked.count, 0);
    EXPECT_FALSE (scan.notConnected);
    EXPECT_EQ (scan.settingsList, juce::StringArray ({ "- Parameter send = NRPN", "- MIDI Out select = OUT." }));
    EXPECT_EQ (scan.panelHeight, 90);
    EXPECT_EQ (scan.getHeight(), 90);
    EXPECT_FALSE (scan.hostSettingsLink->isVisible());
    EXPECT_EQ (scan.getX(), (1191 - scan.getWidth()) / 2);

    scan.removeChangeListener (&closeAsked);
}

TEST (HelpPage, SettingsToCorrectNameEachWrongGlobal)
{
    TestProcessor tp;
    auto& g = tp.state().globals;

    g[4] = 0; g[5] = 0; g[6] = 1; g[8] = 0;
    EXPECT_TRUE (MIDI_scan::settingsToCorrect (tp.state()).isEmpty());

    g[4] = 2; g[5] = 3; g[6] = 0; g[8] = 1;
    EXPECT_EQ (MIDI_scan::settingsToCorrect (tp.state()),
               juce::StringArray ({ "- MIDI Controller Send/Receive = ON", "- Parameter send = NRPN",
                                    "- Parameter Receive = ALL", "- MIDI Out select = OUT." }));
}

// Nothing answers: every pair is tried, the ports of before the scan (none
// here, and a saved name of an absent device) come back, and the page shows
// NOT CONNECTED with the link. A machine without devices ends there at once.
TEST (HelpPage, SilenceEndsNotConnectedWithThePortsOfBefore)
{
    for (const bool anyDevices : { true, false })
    {
        SCOPED_TRACE (anyDevices ? "silent devices" : "no devices");
        ScanRig rig (false, anyDevices);
        auto& state = rig.state();
        state.portNames.set (1, "Away Interface");
        state.openSavedPort (false);   // as at start

        ScanOnParent shown (state, 1012, 595);
        auto& scan = shown.scan;

        scan.advance (MIDI_scan::tickMs);
        if (anyDevices)
        {
            EXPECT_TRUE (scan.isScanning());
        }

        ASSERT_TRUE (rig.runToEnd (scan));
        EXPECT_EQ (scan.getPhase(), MIDI_scan::Phase::notFound);
        EXPECT_TRUE (scan.notConnected);
        EXPECT_TRUE (scan.hostSettingsLink->isVisible());
        EXPECT_GT (scan.getHeight(), 0);
        EXPECT_EQ (rig.provider->log->outputOpens.size(), anyDevices ? 2 : 0);
        EXPECT_EQ (scan.notConnectedLines, juce::StringArray ({ "- Check USB/MIDI cables.",
                                                                "- MIDI Out port \"Away Interface\" chosen earlier is not connected." }));

        EXPECT_FALSE (state.ports->isInputOpen());
        EXPECT_FALSE (state.ports->isOutputOpen());
        EXPECT_EQ (state.portNames[0], "NONE");
        EXPECT_EQ (state.portNames[1], "Away Interface");
    }
}

// The host holds the synth's ports: each is tried once, the pairs holding it
// are skipped without waiting, and the page names the ports and says another
// program may be using them instead of sending the user to the cables.
TEST (HelpPage, PortsHeldByAnotherProgramAreTriedOnceAndNamed)
{
    ScanRig rig (false);
    auto& provider = *rig.provider;
    provider.inputs.insert (0, { "Mopho Keyboard", "in-held" });
    provider.outputs.insert (0, { "Mopho Keyboard", "out-held" });
    provider.busy = { "in-held", "out-held" };
    auto& state = rig.state();

    ScanOnParent shown (state, 1191, 700);
    auto& scan = shown.scan;

    // The first tick passes the held devices by and is already waiting on a
    // pair that opened (its output beside the output in use, none here).
    scan.advance (MIDI_scan::tickMs);
    ASSERT_EQ (scan.getPhase(), MIDI_scan::Phase::tryingPair);
    EXPECT_TRUE (state.ports->isInputOpen());
    EXPECT_TRUE (state.ports->hasCandidateOutput());

    ASSERT_TRUE (rig.runToEnd (scan));
    EXPECT_EQ (scan.getPhase(), MIDI_scan::Phase::notFound);
    auto attemptsOn = [&] (const char* id)
    {
        return (int) std::count (provider.attempts.begin(), provider.attempts.end(), juce::String (id));
    };
    EXPECT_EQ (attemptsOn ("out-held"), 1);
    EXPECT_EQ (attemptsOn ("in-held"), 1);
    EXPECT_EQ (provider.log->outputOpens, juce::StringArray ({ "out-keys", "out-2" }));

    EXPECT_TRUE (scan.notConnected);
    EXPECT_EQ (scan.notConnectedLines,
               juce::StringArray ({ "- MIDI In port \"Mopho Keyboard\" could not be opened:",
                                    "   another program (often the host) may be using it.",
                                    "- MIDI Out port \"Mopho Keyboard\" could not be opened:",
                                    "   another program (often the host) may be using it." }));
    EXPECT_EQ (scan.getHeight(), 95 + 3 * 20);   // one more line of 20 pixels for each
    EXPECT_TRUE (writeGalleryPng (paintToImage (scan), "help_page_ports_held.png"));
}

// A click (or the page's deletion) in the middle of the scan stops it at once
// and puts the ports of before back; the page then asks to be closed.
TEST (HelpPage, ClosingStopsTheScanAndPutsThePortsBack)
{
    for (const bool byClick : { true, false })
    {
        SCOPED_TRACE (byClick ? "click" : "deleted");
        ScanRig rig (false);
        auto& state = rig.state();

        auto scan = std::make_unique<MIDI_scan> (&state);
        EXPECT_TRUE (scan->isTimerRunning());
        scan->advance (MIDI_scan::tickMs);
        ASSERT_EQ (scan->getPhase(), MIDI_scan::Phase::tryingPair);
        ASSERT_TRUE (state.ports->hasCandidateOutput());

        ChangeCounter closeAsked;
        scan->addChangeListener (&closeAsked);

        if (byClick)
        {
            scan->mouseDown (mouseAt (*scan, 0, 0));
            EXPECT_FALSE (scan->isTimerRunning());
            EXPECT_EQ (scan->getPhase(), MIDI_scan::Phase::stopped);

            // Later ticks do nothing.
            scan->advance (MIDI_scan::pairWaitMs);
            EXPECT_EQ (scan->getPhase(), MIDI_scan::Phase::stopped);
            dispatchQueuedMessages();
            EXPECT_EQ (closeAsked.count, 1);
            scan->removeChangeListener (&closeAsked);
        }
        else
        {
            scan->removeChangeListener (&closeAsked);
        }

        const int opensSoFar = rig.provider->log->outputOpens.size();
        scan.reset();

        EXPECT_FALSE (state.ports->isInputOpen());
        EXPECT_FALSE (state.ports->isOutputOpen());
        EXPECT_FALSE (state.ports->hasCandidateOutput());
        EXPECT_EQ (state.portNames[0], "NONE");
        EXPECT_EQ (state.portNames[1], "NONE");
        EXPECT_EQ (rig.provider->log->outputOpens.size(), opensSoFar);
    }
}

// Ports chosen on the MIDI page while a pair is under test end the scan:
// the choice is kept, and the page asks to be closed.
TEST (HelpPage, PortsChosenElsewhereEndTheScanAndStay)
{
    ScanRig rig (false);
    auto& state = rig.state();

    MIDI_scan scan (&state);
    scan.stopTimer();
    ChangeCounter closeAsked;
    scan.addChangeListener (&closeAsked);

    scan.advance (MIDI_scan::tickMs);
    ASSERT_EQ (scan.getPhase(), MIDI_scan::Phase::tryingPair);

    state.selectOutputPort (2);
    scan.advance (MIDI_scan::tickMs);
    dispatchQueuedMessages();

    EXPECT_EQ (scan.getPhase(), MIDI_scan::Phase::stopped);
    EXPECT_EQ (closeAsked.count, 1);
    scan.removeChangeListener (&closeAsked);

    const auto opens = rig.provider->log->outputOpens.size();
    scan.stopScan();
    EXPECT_EQ (state.portNames[1], "MIDI Interface 2");
    EXPECT_EQ (state.ports->selectedOutput, 1);
    EXPECT_EQ (rig.provider->log->outputOpens.size(), opens);
}

// Ports already in use that answer: no pair is tried.
TEST (HelpPage, PortsInUseThatAnswerNeedNoScan)
{
    ScanRig rig;
    auto& state = rig.state();
    state.selectInputPort (2);
    state.selectOutputPort (2);
    rig.provider->log->outputOpens.clear();

    MIDI_scan scan (&state);
    scan.stopTimer();
    ChangeCounter closeAsked;
    scan.addChangeListener (&closeAsked);

    rig.emulator.waitUntilIdle();
    scan.advance (MIDI_scan::tickMs);
    dispatchQueuedMessages();

    EXPECT_EQ (scan.getPhase(), MIDI_scan::Phase::found);
    EXPECT_EQ (closeAsked.count, 1);
    EXPECT_TRUE (rig.provider->log->outputOpens.isEmpty());
    scan.removeChangeListener (&closeAsked);
}

// A host scans its plug-ins before the user adds one: that instance writes
// the settings file and is gone before any editor opens. The help page still
// opens at every start until the synth has answered, and then never again,
// even when the synth is away.
TEST (HelpPage, OpensAfterAHostScanUntilTheSynthHasAnswered)
{
    ScanRig rig (false);          // the host's scan
    rig.start (false);
    ASSERT_FALSE (rig.state().settingsDefaulted);

    const auto openEditor = [&rig]
    {
        auto comp = std::make_unique<MainComp> (rig.processor.get());
        comp->setSize (1191, 700);
        if (comp->midiScan != nullptr)
            comp->midiScan->stopTimer();   // stepped by hand
        return comp;
    };

    {
        SCOPED_TRACE ("no synth yet");
        auto comp = openEditor();
        ASSERT_NE (comp->midiScan, nullptr);
        ASSERT_TRUE (rig.runToEnd (*comp->midiScan));
        EXPECT_TRUE (comp->midiScan->notConnected);
    }

    {
        SCOPED_TRACE ("synth connected");
        rig.start (true);
        auto comp = openEditor();
        ASSERT_NE (comp->midiScan, nullptr);
        ASSERT_TRUE (rig.runToEnd (*comp->midiScan));
        dispatchQueuedMessages();
        EXPECT_EQ (comp->midiScan, nullptr);
    }

    EXPECT_EQ (settingsOnDisk()[MidiCntrState::settingsSynthFoundItem], "1");

    for (const bool synthPresent : { false, true })
    {
        SCOPED_TRACE (synthPresent ? "later start with the synth" : "later start without the synth");
        rig.start (synthPresent);
        auto comp = openEditor();
        EXPECT_EQ (comp->midiScan, nullptr);
        EXPECT_FALSE (rig.state().connectionCheckOpen);
    }
}

// Without the help page, an answer on the ports in use finds the synth too
// (the user chose them on the MIDI page). It is kept even when the instance
// ends before its save reaches the message thread.
TEST (HelpPage, AnAnswerOnThePortsInUseCountsAsFound)
{
    ScanRig rig;
    auto& state = rig.state();
    ASSERT_FALSE (state.synthFound);

    state.selectInputPort (2);
    state.selectOutputPort (2);
    state.requestGlobals();
    ASSERT_TRUE (rig.emulator.waitUntilIdle());
    EXPECT_TRUE (state.synthFound);

    rig.start (false);
    dispatchQueuedMessages();   // the save handed over finds its engine gone
    EXPECT_TRUE (rig.state().synthFound);
    EXPECT_EQ (settingsOnDisk()[MidiCntrState::settingsSynthFoundItem], "1");
}

// Through the editor: on a first start the help page opens, scans without
// showing anything, and closes once the synth is found.
TEST (HelpPage, FirstStartOpensItAndAFoundSynthClosesIt)
{
    ScanRig rig;
    auto& state = rig.state();
    state.synthFound = false;   // the synth never answered before this start

    MainComp comp (rig.processor.get());
    comp.setSize (1191, 700);
    ASSERT_NE (comp.midiScan, nullptr);
    EXPECT_TRUE (state.connectionCheckOpen);
    comp.midiScan->stopTimer();

    ASSERT_TRUE (rig.runToEnd (*comp.midiScan));
    dispatchQueuedMessages();

    EXPECT_EQ (comp.midiScan, nullptr);
    EXPECT_FALSE (state.connectionCheckOpen);
    EXPECT_TRUE (state.globalsReceived);
}

TEST (HelpPage, DrawsNothingUntilItHasSomethingToSay)
{
    TestProcessor tp;
    MIDI_scan scan (&tp.state());
    scan.stopTimer();

    EXPECT_EQ (scan.getBounds(), juce::Rectangle<int>());

    // Even at a size, neither variant chosen draws nothing.
    scan.setSize (300, 100);
    scan.panelWidth = 300;
    scan.panelHeight = 100;
    const auto image = paintToImage (scan);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

//==============================================================================
// The help page, and the output changing, while the host plays through the
// plug-in: judged by what the synth behind each port heard, and when.
namespace
{
    constexpr double pulseMs = 500.0 / 24.0;   // at PlayingHead's 120 bpm

    // A host playing with the clock on, calling blocks of 10 ms on time and
    // passing the synth dense notes: a new one every 60 ms, each held for
    // 120 ms, so one or two always sound, and the sustain pedal down for the
    // last 0.5 s of every second. After each block the outputs hand over what
    // is due by then, on a clock the test moves.
    class PlayingHost
    {
    public:
        static constexpr double rate = 48000.0;
        static constexpr int block = 480;
        static constexpr double blockMs = 10.0;

        explicit PlayingHost (ScanRig& r) : rig (r), head (rate)
        {
            fakeNowMs = 1.0e7;
            auto& p = *rig.processor;
            p.midiState.ports->clock = &fakeCounter;
            p.midiState.sendClock = true;
            p.setPlayHead (&head);
            p.setPlayConfigDetails (2, 2, rate, block);
            p.prepareToPlay (rate, block);
            audio.setSize (2, block);
            midi.ensureSize (256);
        }

        ~PlayingHost()
        {
            if (rig.processor != nullptr)
                rig.processor->setPlayHead (nullptr);
        }

        // Plays on for `ms`; `everyTick` runs every MIDI_scan::tickMs, as the
        // help page's timer would on the message thread.
        void play (double ms, const std::function<void()>& everyTick = {})
        {
            for (double played = 0.0; played < ms; played += blockMs)
            {
                midi.clear();
                for (auto off = noteOffs.begin(); off != noteOffs.end();)
                {
                    if (off->first > blocks)
                    {
                        ++off;
                        continue;
                    }
                    midi.addEvent (juce::MidiMessage::noteOff (1, off->second), 40);
                    off = noteOffs.erase (off);
                }

                if (notesOn && blocks % 6 == 0)
                {
                    const int note = 60 + (blocks / 6) % 12;
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 200);
                    noteOffs.push_back ({ blocks + 12, note });
                }

                const bool pedalDown = notesOn && blocks % 100 >= 50;
                if (pedalDown != pedal)
                {
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, pedalDown ? 127 : 0), 100);
                    pedal = pedalDown;
                }

                rig.processor->processBlock (audio, midi);
                head.sample += block;
                ++blocks;
                fakeNowMs = fakeNowMs.load() + blockMs;
                rig.provider->log->deliverDue();

                if (everyTick != nullptr && blocks % (MIDI_scan::tickMs / (int) blockMs) == 0)
                    everyTick();
            }
        }

        // No new notes from here on; those sounding still end.
        void stopNotes() { notesOn = false; }

    private:
        ScanRig& rig;
        PlayingHead head;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
        int blocks = 0;
        bool notesOn = true, pedal = false;
        std::vector<std::pair<int, int>> noteOffs;   // (block, note)
    };

    // What the synth behind a port made of what it heard, read as a synth
    // reads it.
    struct SynthHeard
    {
        explicit SynthHeard (const std::vector<SentMessage>& messages)
        {
            std::set<int> sounding;
            double lastPulseMs = -1.0;

            for (const auto& sent : messages)
            {
                const auto& m = sent.message;
                const auto status = m.getRawData()[0];

                if (m.isNoteOn())
                {
                    // Struck again while on: the first one never got its end.
                    ++noteOns;
                    if (! sounding.insert (m.getChannel() * 128 + m.getNoteNumber()).second)
                        ++notesWithoutEnd;
                }
                else if (m.isNoteOff())
                {
                    sounding.erase (m.getChannel() * 128 + m.getNoteNumber());
                }
                else if (status == 0xf8)
                {
                    if (lastPulseMs >= 0.0)
                        longestPulseGapMs = juce::jmax (longestPulseGapMs, sent.sentMs - lastPulseMs);
                    lastPulseMs = sent.sentMs;
                    ++pulses;
                }
                else if (status == 0xf2)
                {
                    ++songPositions;
                }
                else if (status == 0xfa || status == 0xfb)
                {
                    ++continues;
                    leftRunning = true;
                }
                else if (status == 0xfc)
                {
                    leftRunning = false;
                }
                else if (m.isSustainPedalOn() || m.isSustainPedalOff())
                {
                    pedalLeftDown = m.isSustainPedalOn();
                }
            }

            notesWithoutEnd += (int) sounding.size();
        }

        int noteOns = 0, notesWithoutEnd = 0, pulses = 0, songPositions = 0, continues = 0;
        double longestPulseGapMs = 0.0;
        bool leftRunning = false, pedalLeftDown = false;
    };

    // Steps the help page of an editor opened while the host plays, until it
    // ends, letting the synth answer what it was asked before each step.
    void scanWhilePlaying (ScanRig& rig, PlayingHost& host, MainComp& editor)
    {
        ASSERT_NE (editor.midiScan, nullptr);
        auto& scan = *editor.midiScan;
        scan.stopTimer();

        host.play (6000.0, [&]
        {
            rig.emulator.waitUntilIdle (5000, false);
            scan.advance (MIDI_scan::tickMs);
        });
        ASSERT_FALSE (scan.isScanning());
    }
}

// The editor opens on its help page while the host plays, and the scan looks
// for the synth at every pair of ports, with MIDI In set to NONE (the synth
// answers, but only on a pair with the output in use) or with a synth that
// does not answer. The synth on the output in use hears every pulse in time,
// every note's end, and no second song position and continue.
TEST (HelpPage, OpeningTheEditorWhileTheHostPlaysNeverInterruptsTheSynth)
{
    struct Case
    {
        const char* name;
        bool inputNone;
        MophoEmulator::Answer answer;
    };

    for (const auto& c : { Case { "MIDI In NONE", true, MophoEmulator::Answer::normally },
                           Case { "synth not answering", false, MophoEmulator::Answer::never } })
    {
        SCOPED_TRACE (c.name);
        ScanRig rig;
        rig.emulator.setAnswer (c.answer);
        auto& state = rig.state();
        state.selectOutputPort (2);
        if (! c.inputNone)
            state.selectInputPort (2);

        PlayingHost host (rig);
        host.play (1000.0);
        {
            MainComp editor (rig.processor.get());
            editor.setSize (1191, 700);
            scanWhilePlaying (rig, host, editor);
        }
        host.stopNotes();
        host.play (1000.0);

        const SynthHeard heard (rig.provider->log->heardOn ("out-2"));
        EXPECT_GT (heard.noteOns, 100);
        EXPECT_EQ (heard.notesWithoutEnd, 0);
        EXPECT_GT (heard.pulses, 300);
        EXPECT_LE (heard.longestPulseGapMs, 2.0 * pulseMs);
        EXPECT_EQ (heard.songPositions, 1);
        EXPECT_EQ (heard.continues, 1);
        EXPECT_FALSE (heard.pedalLeftDown);
        EXPECT_EQ (state.ports->selectedOutput, 1);
    }
}

// The output goes while the host plays and notes sound: the user picks
// another, the plug-in closes, or the help page finds the synth on another
// pair. The synth on the old output is left with no note on, its pedal up
// and its clock stopped; the one on the new output is brought in once.
TEST (HelpPage, AnOutputThatGoesWhileNotesSoundLeavesItsSynthHoldingNothing)
{
    enum class Goes { chosenAway, pluginCloses, synthFoundElsewhere };

    for (const auto goes : { Goes::chosenAway, Goes::pluginCloses, Goes::synthFoundElsewhere })
    {
        SCOPED_TRACE ((int) goes);
        ScanRig rig;   // the synth on the second pair
        const auto log = rig.provider->log;   // outlives the plug-in's devices
        rig.state().selectOutputPort (1);

        PlayingHost host (rig);
        host.play (1000.0);

        switch (goes)
        {
            case Goes::chosenAway:
                rig.state().selectOutputPort (2);
                host.play (1000.0);
                break;

            case Goes::pluginCloses:
                rig.processor.reset();
                break;

            case Goes::synthFoundElsewhere:
            {
                MainComp editor (rig.processor.get());
                editor.setSize (1191, 700);
                scanWhilePlaying (rig, host, editor);
                EXPECT_EQ (rig.state().ports->selectedOutput, 1);
                break;
            }
        }

        const SynthHeard old (log->heardOn ("out-keys"));
        EXPECT_GT (old.noteOns, 10);
        EXPECT_EQ (old.notesWithoutEnd, 0);
        EXPECT_EQ (old.continues, 1);
        EXPECT_FALSE (old.leftRunning);
        EXPECT_FALSE (old.pedalLeftDown);

        if (goes != Goes::pluginCloses)
        {
            const SynthHeard fresh (log->heardOn ("out-2"));
            EXPECT_EQ (fresh.songPositions, 1);
            EXPECT_EQ (fresh.continues, 1);
            EXPECT_GT (fresh.pulses, 10);
        }
    }
}

// On the MIDI page the user picks the output already in use while the host
// plays, a note sounds and the sustain pedal is down. The synth hears exactly
// what it hears when nobody touches the page: no stop, no note cut, no pedal
// up, no second song position or continue, no inquiry; nothing is reopened.
TEST (MidiPage, TheOutputInUseChosenAgainLeavesTheSynthPlaying)
{
    std::vector<std::vector<SentMessage>> heard;
    const juce::String outputInUse ("out-2");

    for (const bool chosenAgain : { false, true })
    {
        SCOPED_TRACE (chosenAgain ? "chosen again" : "untouched");
        ScanRig rig;
        const auto log = rig.provider->log;
        auto& state = rig.state();
        state.synthFound = true;   // no help page
        state.selectOutputPort (2);

        PlayingHost host (rig);
        host.play (1730.0);   // the pedal down since 1.5 s, a note on since 1.68 s

        MainComp editor (rig.processor.get());
        editor.setSize (1191, 700);
        editor.showMidiSetup (true);
        ASSERT_NE (editor.midiSetup, nullptr);
        auto& page = *editor.midiSetup;
        ASSERT_EQ (page.outputNames[page.selectedOutput], "MIDI Interface 2");
        const auto changes = state.ports->getOutputChanges();
        host.play (20.0);

        if (chosenAgain)
            page.applyPortChoice (midiSetupOutputPort, page.selectedOutput + 1);
        dispatchQueuedMessages();
        host.play (200.0);

        EXPECT_EQ (log->outputOpens, juce::StringArray (outputInUse));
        EXPECT_EQ (state.ports->getOutputChanges(), changes);
        EXPECT_TRUE (page.outputOpen);
        EXPECT_EQ (page.outputNames[page.selectedOutput], "MIDI Interface 2");

        const SynthHeard synth (log->heardOn (outputInUse));
        EXPECT_TRUE (synth.pedalLeftDown);
        EXPECT_TRUE (synth.leftRunning);
        EXPECT_EQ (synth.continues, 1);
        heard.push_back (log->heardOn (outputInUse));
    }

    ASSERT_EQ (heard[1].size(), heard[0].size());
    for (size_t i = 0; i < heard[0].size(); ++i)
    {
        const auto& a = heard[0][i];
        const auto& b = heard[1][i];
        ASSERT_TRUE (a.message.getDescription() == b.message.getDescription() && a.timeMs == b.timeMs)
            << i << ": " << b.message.getDescription() << " at " << b.timeMs
            << " where the synth heard " << a.message.getDescription() << " at " << a.timeMs;
    }
}

// The output changes while the host holds the sustain pedal down: the synth
// on the new one gets the pedal down before anything the host plays next
// (the old one's was lifted as it closed). With the pedal up it gets none.
TEST (MidiPage, ANewOutputHearsTheSustainPedalTheHostHolds)
{
    for (const bool pedalDown : { true, false })
    {
        SCOPED_TRACE (pedalDown ? "pedal down" : "pedal up");
        ScanRig rig;
        const auto log = rig.provider->log;
        rig.state().selectOutputPort (1);

        PlayingHost host (rig);
        host.play (pedalDown ? 700.0 : 300.0);   // down from 0.5 s to 1 s
        rig.state().selectOutputPort (2);
        host.play (200.0);

        EXPECT_FALSE (SynthHeard (log->heardOn ("out-keys")).pedalLeftDown);

        const auto fresh = log->heardOn ("out-2");
        const auto firstNote = std::find_if (fresh.begin(), fresh.end(), [] (const SentMessage& m) { return m.message.isNoteOn(); });
        const auto firstPedal = std::find_if (fresh.begin(), fresh.end(), [] (const SentMessage& m) { return m.message.isSustainPedalOn(); });
        ASSERT_NE (firstNote, fresh.end());
        EXPECT_EQ (firstPedal < firstNote, pedalDown);
        EXPECT_EQ (SynthHeard (fresh).pedalLeftDown, pedalDown);
        EXPECT_EQ (std::count_if (fresh.begin(), fresh.end(), [] (const SentMessage& m) { return m.message.isController(); }),
                   pedalDown ? 1 : 0);
    }
}

// After a scan that found nothing, the MIDI page's boxes name the ports open
// (NONE where none is), as the port file does.
TEST (HelpPage, AfterAFailedScanTheMidiPageShowsThePortsOpen)
{
    for (const bool outputInUse : { false, true })
    {
        SCOPED_TRACE (outputInUse ? "an output in use" : "no ports chosen");
        ScanRig rig;
        rig.emulator.setAnswer (MophoEmulator::Answer::never);
        auto& state = rig.state();
        if (outputInUse)
        {
            state.selectOutputPort (2);
            state.loadOrSavePortSettings (1);
        }

        MainComp editor (rig.processor.get());
        editor.setSize (1191, 700);
        ASSERT_NE (editor.midiScan, nullptr);
        editor.midiScan->stopTimer();
        ASSERT_TRUE (rig.runToEnd (*editor.midiScan));
        ASSERT_EQ (editor.midiScan->getPhase(), MIDI_scan::Phase::notFound);

        editor.showMidiSetup (true);
        ASSERT_NE (editor.midiSetup, nullptr);
        const auto& page = *editor.midiSetup;
        const auto file = portFileOnDisk();
        EXPECT_EQ (page.inputNames[page.selectedInput], "NONE");
        EXPECT_EQ (page.outputNames[page.selectedOutput], outputInUse ? "MIDI Interface 2" : "NONE");
        EXPECT_FALSE (page.inputOpen);
        EXPECT_EQ (page.outputOpen, outputInUse);
        EXPECT_EQ (file[0], page.inputNames[page.selectedInput]);
        EXPECT_EQ (file[1], page.outputNames[page.selectedOutput]);
        editor.showMidiSetup (false);
    }
}

//==============================================================================
// Pictures for a person to look at: the MIDI page over the editor at the
// design size and at 1012 x 595, and both variants of the help page.
TEST (Gallery, MidiPageAndHelpPage)
{
    for (const int width : { 1191, 1012 })
    {
        Editor editor ([] (MemoryDeviceProvider& p)
        {
            p.addInput ("Mopho Keyboard", "in-mopho");
            p.addOutput ("Mopho Keyboard", "out-mopho");
        });
        editor.comp->setSize (width, juce::roundToInt (width * 700.0 / 1191.0));
        auto& page = editor.openMidiPage();
        page.applyPortChoice (midiSetupInputPort, 2);
        dispatchQueuedMessages();
        page.applyPortChoice (midiSetupOutputPort, 2);
        dispatchQueuedMessages();
        editor.state().postEvent (globalsReceived, 0, 0, 0);
        editor.comp->handleUpdateNowIfNeeded();

        EXPECT_TRUE (writeGalleryPng (paintToImage (*editor.comp), "midi_page_" + juce::String (width) + ".png"));
    }

    {
        Editor bare;
        bare.openMidiPage();
        EXPECT_TRUE (writeGalleryPng (paintToImage (*bare.comp), "midi_page_no_devices.png"));
    }

    {
        Editor held ([] (MemoryDeviceProvider& p)
        {
            p.addOutput ("Mopho Keyboard", "out-held");
            p.failing.add ("out-held");
        });
        auto& page = held.openMidiPage();
        page.applyPortChoice (midiSetupOutputPort, 2);
        dispatchQueuedMessages();
        held.comp->handleUpdateNowIfNeeded();
        EXPECT_TRUE (page.statusLabel->text.contains ("\"Mopho Keyboard\" in use by another program"));
        EXPECT_TRUE (writeGalleryPng (paintToImage (*held.comp), "midi_page_port_held.png"));
    }

    for (const bool notConnected : { true, false })
    {
        Editor editor;
        MIDI_scan scan (&editor.state());
        scan.stopTimer();
        editor.comp->addAndMakeVisible (scan);

        if (notConnected)
            scan.showNotConnected();
        else
            scan.showSettingsWarning ({ "- MIDI Controller Send/Receive = ON", "- Parameter send = NRPN",
                                        "- Parameter Receive = ALL", "- MIDI Out select = OUT." });

        EXPECT_TRUE (writeGalleryPng (paintToImage (*editor.comp),
                               notConnected ? "help_page_not_connected.png" : "help_page_warning.png"));
        editor.comp->removeChildComponent (&scan);
    }
}
