/*
 * Runs the editor's MainComp against an emulated synth connected through the processor's MIDI
 * ports and checks the bulk transfers. Covered are receiving one bank or all three into the
 * processor's bank mirrors, transmitting mirrors back one program per timer tick, cancelling,
 * closing the editor midway, receive timeouts, working with no output open, and sending the edit
 * buffer. Receive timeouts run on the test-controlled clock nowMs. Transmits are either stepped by
 * hand through transmitNextProgram or left to the timer at a 1 ms interval. Each test starts after
 * the emulator has gone idle, with its received list cleared and its request count noted, so later
 * counts cover only that test.
 */
#include <gtest/gtest.h>

#include "controls/AppBar.h"
#include "controls/MsgCont.h"
#include "controls/ProgBar.h"
#include "controls/VekBut.h"
#include "editor/MainComp.h"
#include "librarian/WriteSnd.h"
#include "support/MessagePump.h"
#include "support/MophoEmulator.h"
#include "support/TestProcessor.h"

namespace
{
    // Builds a repeatable, seed-dependent record: byte i is (seed x 17 + i x 5 + 3) masked to 7
    // bits, so seed 1 starts 20, 25, 30. The name is then written into it.
    ProgramRecord makeRecord (int seed)
    {
        ProgramRecord record {};
        for (int i = 0; i < programRecordSize; ++i)
            record[(size_t) i] = (juce::uint8) ((seed * 17 + i * 5 + 3) & 0x7f);
        writeProgramName (record.data(), "Seed " + juce::String (seed));
        return record;
    }
}

//==============================================================================
// The editor wired to an emulated synth through the plug-in's own ports.
class TransfersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Connects before the editor exists, so traffic from the editor's start-up reaches the
        // emulator.
        emu.connect (*state().ports, state());
        main = std::make_unique<MainComp> (p.processor.get());
        main->setVisible (true);

        // The receive timeout runs on this clock, so no test depends on how
        // fast the machine is.
        main->receiveClock = [this] { return nowMs; };

        // Waits for the start-up traffic to settle, then forgets what the emulator received and
        // notes its request count, so each test counts only its own.
        ASSERT_TRUE (emu.waitUntilIdle());
        pumpFor (20);
        emu.clearReceived();
        requestsBefore = emu.getNumRequests();
    }

    void TearDown() override
    {
        // Destroys the editor within teardown, ahead of the fixture's members.
        main.reset();
    }

    MidiCntrState& state() { return p.state(); }

    ProgramRecord mirrorProgram (int bank, int slot)
    {
        ProgramRecord record;
        // Copies one program out of the processor's mirror of a synth bank.
        state().getSynthBank (bank)->copyProgramTo (slot, record);
        return record;
    }

    void fillMirror (int bank, int seedBase)
    {
        for (int s = 0; s < programsPerBank; ++s)
            state().getSynthBank (bank)->writeProgram (s, makeRecord (seedBase + s));
    }

    // The program requests the synth heard since the test began.
    std::vector<MophoEmulator::Request> programRequests()
    {
        std::vector<MophoEmulator::Request> out;
        const auto all = emu.getRequests();
        // Starts at the count noted in SetUp and keeps only requests of type 5.
        for (size_t i = (size_t) requestsBefore; i < all.size(); ++i)
            if (all[i].type == 5)
                out.push_back (all[i]);
        return out;
    }

    void pressCancel()
    {
        // In a void helper, the ASSERT returns from the helper only, not from the test.
        ASSERT_NE (main->progressBar, nullptr);
        main->progressBar->cancelButton->notifyListeners();
    }

    void expectTransferEnded()
    {
        // Checks every piece of transfer state: the bar, the three atomics, and the transmit
        // timer.
        EXPECT_EQ (main->progressBar, nullptr);
        EXPECT_FALSE (state().transferActive.load());
        EXPECT_FALSE (state().bankReceive.load());
        EXPECT_EQ (state().transferMode.load(), (int) transferNone);
        EXPECT_FALSE (main->transmitTimer.isTimerRunning());
    }

    // The words of the message box, whatever lines the box wraps them into.
    juce::String messageShown()
    {
        return main->messageBox != nullptr ? main->messageBox->textLabel->getText().replace ("\n", " ") : juce::String();
    }

    MophoEmulator emu;
    TestProcessor p { false, false };
    std::unique_ptr<MainComp> main;
    int requestsBefore = 0;
    // Starting time of the fake clock; tests advance it by hand to cross the receive timeout.
    double nowMs = 1000.0;
};

//==============================================================================
// Receiving.

TEST_F (TransfersTest, ReceivingABankFillsItsMirrorAndTheDoneEventClosesTheBar)
{
    // Slot 40 of banks A and C is kept to show that receiving bank B leaves them alone.
    const auto a = mirrorProgram (0, 40), c = mirrorProgram (2, 40);

    main->applyTransferMenu (2);

    ASSERT_NE (main->progressBar, nullptr);
    // The bar is what (20, 20) hits, so it sits above the editor there.
    EXPECT_EQ (main->getComponentAt (20, 20), main->progressBar.get());
    EXPECT_TRUE (state().transferActive.load());
    EXPECT_TRUE (state().bankReceive.load());
    EXPECT_EQ (state().transferMode.load(), (int) transferReceiveBank);

    ASSERT_TRUE (pumpUntil ([&] { return main->progressBar == nullptr; }));
    expectTransferEnded();

    for (int s = 0; s < programsPerBank; ++s)
        ASSERT_EQ (mirrorProgram (1, s), emu.getProgram (1, s)) << "slot " << s;
    EXPECT_EQ (mirrorProgram (0, 40), a);
    EXPECT_EQ (mirrorProgram (2, 40), c);

    const auto requests = programRequests();
    // One request per slot of bank index 1, in slot order.
    ASSERT_EQ (requests.size(), 128u);
    for (int s = 0; s < programsPerBank; ++s)
    {
        EXPECT_EQ (requests[(size_t) s].bank, 1);
        EXPECT_EQ (requests[(size_t) s].slot, s);
    }
}

TEST_F (TransfersTest, ReceivingAllBanksGoesFromBankAToBankC)
{
    // Menu 200 requests banks 0, 1 and 2 in order, slot by slot, 3 x 128 = 384 requests.
    main->applyTransferMenu (200);
    EXPECT_EQ (state().transferMode.load(), (int) transferReceiveAllBanks);

    ASSERT_TRUE (pumpUntil ([&] { return main->progressBar == nullptr; }));
    expectTransferEnded();

    const auto requests = programRequests();
    ASSERT_EQ (requests.size(), 3u * 128u);
    for (int i = 0; i < 3 * programsPerBank; ++i)
    {
        ASSERT_EQ (requests[(size_t) i].bank, i / programsPerBank) << i;
        ASSERT_EQ (requests[(size_t) i].slot, i % programsPerBank) << i;
    }

    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < programsPerBank; ++s)
            ASSERT_EQ (mirrorProgram (b, s), emu.getProgram (b, s)) << b << ":" << s;
}

TEST_F (TransfersTest, AStalledReceiveShowsWhereItIsAndCancelEndsItAtOnce)
{
    // Bank A and 17 programs of bank B arrive, then the synth falls silent.
    emu.stopAnsweringAfter (128 + 17);
    main->applyTransferMenu (200);

    ASSERT_TRUE (pumpUntil ([&] { return main->progressBar != nullptr && main->progressBar->text == "B:17"; }));
    ASSERT_TRUE (emu.waitUntilIdle());
    // Lets pending messages run so the bar is in its final state before it is read.
    pumpFor (20);

    EXPECT_EQ (main->progressBar->text, "B:17");
    EXPECT_EQ (main->progressBar->value, 16);
    EXPECT_EQ (main->progressBar->bar->getWidth(), 48);
    EXPECT_TRUE (state().transferActive.load()) << "bank A alone does not end a receive of all banks";

    pressCancel();
    expectTransferEnded();

    // A dump that comes late is an ordinary one: it loads, and asks for nothing.
    const auto heard = emu.getNumRequests();
    // The synth sends bank 2 slot 50 on its own after the cancel; it loads as current program 2:50
    // and no new request follows.
    emu.sendProgramDump (2, 50);
    ASSERT_TRUE (pumpUntil ([&] { return state().currentBank == 2 && state().currentSlot == 50; }));
    ASSERT_TRUE (emu.waitUntilIdle());
    pumpFor (20);

    EXPECT_EQ (emu.getNumRequests(), heard);
    EXPECT_EQ (main->progressBar, nullptr);
    EXPECT_EQ (mirrorProgram (2, 50), emu.getProgram (2, 50));
}

// A receive whose answers stop (synth off, cable out) ends once the last
// answer is a timeout old, and says how many programs arrived; one that got
// no answer at all says what to check.
TEST_F (TransfersTest, AReceiveWhoseAnswersStopEndsAfterTheTimeoutAndSaysHowManyArrived)
{
    const auto* const noAnswer = "No answer came from the synth: check its MIDI Out cable and the input chosen on the MIDI page.";
    // answers is how many requests the emulator answers before going silent. In the last case 145
    // arrive, plus the late one sent below, which makes the 146 in the message.
    const struct { const char* name; int menuId; int answers; const char* message; } cases[] =
    {
        { "no answer to a bank", 2, 0, noAnswer },
        { "no answer to all banks", 200, 0, noAnswer },
        { "silent in bank B", 200, 128 + 17, "The synth stopped answering: 146 of 384 programs arrived." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        emu.stopAnsweringAfter (c.answers);
        const int requestsAtStart = emu.getNumRequests();
        main->applyTransferMenu (c.menuId);

        // Waits until the emulator has heard the first request it will not answer, one past
        // answers.
        ASSERT_TRUE (emu.waitForRequests (requestsAtStart + c.answers + 1));
        ASSERT_TRUE (emu.waitUntilIdle());
        ASSERT_TRUE (pumpUntil ([&] { return main->programsReceived == c.answers; }));

        // Just short of the timeout: still waiting.
        nowMs += MainComp::receiveTimeoutMs - 1;
        // Calls the watch's check directly; while nowMs is within the timeout it ends nothing.
        EXPECT_FALSE (main->endStalledReceive());
        ASSERT_NE (main->progressBar, nullptr);
        EXPECT_TRUE (state().transferActive.load());

        if (c.answers > 0)
        {
            // A late answer is one more program and restarts the wait.
            emu.sendProgramDump (1, 17);
            ASSERT_TRUE (pumpUntil ([&] { return main->progressBar != nullptr && main->progressBar->text == "B:18"; }));
            nowMs += MainComp::receiveTimeoutMs - 1;
            EXPECT_FALSE (main->endStalledReceive());
            ASSERT_NE (main->progressBar, nullptr);
        }

        // The timeout passes: the watch ends the receive on its next tick.
        nowMs += 1;
        // receiveWatch's own timer runs the check, so pumping messages is enough.
        ASSERT_TRUE (pumpUntil ([&] { return main->progressBar == nullptr; }));
        expectTransferEnded();
        EXPECT_FALSE (main->receiveWatch.isTimerRunning());
        EXPECT_EQ (messageShown(), c.message);

        main->closeMessageBox();
        ASSERT_TRUE (emu.waitUntilIdle());
        // stopAnsweringAfter stays in effect, so normal answering is restored for the next case.
        emu.setAnswer (MophoEmulator::Answer::normally);
    }
}

//==============================================================================
// Transmitting.

TEST_F (TransfersTest, TransmittingABankSendsEachProgramToItsOwnSlotOnePerTick)
{
    fillMirror (1, 1000);
    // Slot 9 of banks A and C on the synth, kept to show that only bank B is written.
    const auto synthA = emu.getProgram (0, 9), synthC = emu.getProgram (2, 9);

    main->applyTransferMenu (101);

    ASSERT_NE (main->progressBar, nullptr);
    EXPECT_EQ (main->getComponentAt (20, 20), main->progressBar.get());
    EXPECT_TRUE (state().transferActive.load());
    EXPECT_FALSE (state().bankReceive.load()) << "dumps from the synth meanwhile are ordinary ones";
    EXPECT_EQ (state().transferMode.load(), MainComp::transferTransmitBank);

    // Paced: a tick no faster than a program dump takes on the MIDI wire.
    EXPECT_TRUE (main->transmitTimer.isTimerRunning());
    EXPECT_EQ (main->transmitTimer.getTimerInterval(), MainComp::defaultTransmitIntervalMs);
    EXPECT_GT (main->transmitTimer.getTimerInterval(), MophoEmulator::wireMs (programDumpSize));

    ASSERT_TRUE (emu.waitUntilIdle());
    // Starting the transmit sends nothing yet; the first dump goes out on the first tick.
    EXPECT_TRUE (emu.getReceived().empty());

    for (int s = 0; s < programsPerBank; ++s)
    {
        // Called by hand in place of the timer. Each call sends one program and returns true until
        // the bank is done.
        ASSERT_TRUE (main->transmitNextProgram());
        ASSERT_NE (main->progressBar, nullptr);
        EXPECT_EQ (main->progressBar->text, "B:" + juce::String (s + 1));

        // Only the first three dumps are waited for one at a time; the rest are checked together
        // at the end.
        if (s < 3)
        {
            ASSERT_TRUE (emu.waitUntilIdle());
            EXPECT_EQ (emu.getReceived().size(), (size_t) s + 1);
        }
    }

    EXPECT_NE (main->progressBar, nullptr) << "the bar stays while the last dump is on its way";
    // The call after the last program returns false and ends the transfer.
    EXPECT_FALSE (main->transmitNextProgram());
    expectTransferEnded();

    ASSERT_TRUE (emu.waitUntilIdle());
    const auto received = emu.getReceived();
    ASSERT_EQ (received.size(), 128u);
    for (int s = 0; s < programsPerBank; ++s)
    {
        const auto& dump = received[(size_t) s];
        ASSERT_EQ (dump.size(), (size_t) programDumpSize);
        // Bytes 4 and 5 of each dump are checked as the bank and the slot.
        EXPECT_EQ (dump[4], 1);
        EXPECT_EQ (dump[5], s);
        ASSERT_EQ (emu.getProgram (1, s), mirrorProgram (1, s)) << "slot " << s;
    }

    EXPECT_EQ (emu.getProgram (0, 9), synthA);
    EXPECT_EQ (emu.getProgram (2, 9), synthC);
}

TEST_F (TransfersTest, TransmittingAllBanksRunsOnItsTimerToTheEnd)
{
    fillMirror (0, 2000);
    fillMirror (1, 3000);
    fillMirror (2, 4000);
    // A 1 ms interval lets the timer send all 384 programs quickly.
    main->transmitIntervalMs = 1;

    main->applyTransferMenu (300);
    EXPECT_EQ (state().transferMode.load(), MainComp::transferTransmitAllBanks);

    ASSERT_TRUE (pumpUntil ([&] { return main->progressBar == nullptr; }));
    expectTransferEnded();
    ASSERT_TRUE (emu.waitUntilIdle());

    const auto received = emu.getReceived();
    ASSERT_EQ (received.size(), 3u * 128u);
    for (int i = 0; i < 3 * programsPerBank; ++i)
    {
        ASSERT_EQ (received[(size_t) i][4], i / programsPerBank) << i;
        ASSERT_EQ (received[(size_t) i][5], i % programsPerBank) << i;
    }

    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < programsPerBank; ++s)
            ASSERT_EQ (emu.getProgram (b, s), mirrorProgram (b, s)) << b << ":" << s;
}

TEST_F (TransfersTest, CancelStopsATransmitAtOnce)
{
    fillMirror (0, 5000);
    const auto lastBefore = emu.getProgram (0, 127);
    main->transmitIntervalMs = 1;

    // Cancel is pressed between the fifth tick and the sixth, however far
    // behind the synth is: JUCE may run an overdue timer again within one
    // message, so the press goes in the tick itself rather than after it.
    main->applyTransferMenu (100);
    // Copies the original tick handler so the wrapper can call it. It is captured by value because
    // onTick is overwritten by the wrapper itself.
    auto tick = main->transmitTimer.onTick;
    main->transmitTimer.onTick = [&, tick]
    {
        tick();
        // The bar check keeps the wrapper from pressing cancel twice in a row.
        if (main->transmitSlot == 5 && main->progressBar != nullptr)
            pressCancel();
    };
    ASSERT_TRUE (pumpUntil ([&] { return main->progressBar == nullptr; }));
    expectTransferEnded();

    ASSERT_TRUE (emu.waitUntilIdle());
    const auto sent = emu.getReceived().size();
    EXPECT_EQ (sent, 5u);

    // 100 ms of messages would give any leftover tick time to send more.
    pumpFor (100);
    EXPECT_FALSE (main->transmitNextProgram());
    ASSERT_TRUE (emu.waitUntilIdle());

    EXPECT_EQ (emu.getReceived().size(), sent);
    EXPECT_EQ (emu.getProgram (0, 127), lastBefore);
}

TEST_F (TransfersTest, ClosingTheEditorStopsATransmit)
{
    fillMirror (2, 6000);
    main->transmitIntervalMs = 1;

    main->applyTransferMenu (102);
    ASSERT_TRUE (pumpUntil ([&] { return main->transmitSlot >= 3; }));

    // What the editor had sent when it closed, all of which arrives.
    const auto counted = (size_t) main->transmitSlot;
    main.reset();
    ASSERT_TRUE (emu.waitUntilIdle());
    const auto sent = emu.getReceived().size();
    EXPECT_EQ (sent, counted);

    pumpFor (100);
    ASSERT_TRUE (emu.waitUntilIdle());
    EXPECT_EQ (emu.getReceived().size(), sent);

    // The next editor starts with no transfer.
    main = std::make_unique<MainComp> (p.processor.get());
    EXPECT_FALSE (state().transferActive.load());
}

//==============================================================================
// Off-line: with no MIDI output open nothing that talks to the synth starts,
// and the user is told why instead of watching a bar that waits forever or
// runs to an end that sent nothing.

TEST_F (TransfersTest, WithoutAnOutputNoTransferStartsAndTheUserIsTold)
{
    const struct { const char* name; std::function<void (MainComp&)> run; } cases[] =
    {
        { "receive bank B",        [] (MainComp& m) { m.applyTransferMenu (2); } },
        { "receive all banks",     [] (MainComp& m) { m.applyTransferMenu (200); } },
        { "transmit bank A",       [] (MainComp& m) { m.applyTransferMenu (100); } },
        { "transmit all banks",    [] (MainComp& m) { m.applyTransferMenu (300); } },
        { "receive the edit buffer (Recv)", [] (MainComp& m) { m.buttonPressed (topBarRecv); } },
        { "send the edit buffer",  [] (MainComp& m) { m.applySendMenu (1); } },
        { "send the bank preset",  [] (MainComp& m) { m.applySendMenu (2); } },
    };

    state().ports->setOutput (nullptr);
    ASSERT_FALSE (state().ports->isOutputOpen());
    // With a 1 ms interval, a transmit that started anyway would run far during the 50 ms pump.
    main->transmitIntervalMs = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.run (*main);
        pumpFor (50);

        expectTransferEnded();
        EXPECT_EQ (messageShown(), "No MIDI output is open: choose one on the MIDI page.");
        // Closed so each case reads its own message.
        main->closeMessageBox();
    }

    // WRITE stores the program in the bank here, to be sent with the bank
    // later, and says that the synth did not get it.
    const auto written = makeRecord (99);
    state().programBank->setEditBufferRecord (written);
    main->showWriteDialog (true);
    ASSERT_NE (main->writeDialog, nullptr);
    const int bank = main->writeDialog->getDestinationBank(), slot = main->writeDialog->getDestinationSlot();
    // Passes the write button to the same handler a click reaches.
    main->vekButChanged (main->writeDialog->writeButton.get());

    EXPECT_FALSE (main->writeDialogShown);
    EXPECT_EQ (mirrorProgram (bank, slot), written);
    EXPECT_EQ (messageShown(), "No MIDI output is open: choose one on the MIDI page.");
}

TEST_F (TransfersTest, ATransmitWhoseOutputClosesStopsAndSaysSo)
{
    fillMirror (0, 8000);
    main->applyTransferMenu (100);
    // Five programs are sent by hand before the output is removed.
    for (int s = 0; s < 5; ++s)
        ASSERT_TRUE (main->transmitNextProgram());

    state().ports->setOutput (nullptr);
    EXPECT_FALSE (main->transmitNextProgram());
    expectTransferEnded();
    EXPECT_EQ (messageShown(), "No MIDI output is open: choose one on the MIDI page.");
}

//==============================================================================
// Sending the edit buffer.

TEST_F (TransfersTest, SendMenuPutsTheEditBufferIntoTheSynth)
{
    const auto edit = makeRecord (77);
    state().programBank->setEditBufferRecord (edit);
    // Drains earlier events so the editBufferChanged count below covers only the two sends.
    state().drainEvents();

    main->applySendMenu (1);
    ASSERT_TRUE (emu.waitUntilIdle());

    EXPECT_EQ (emu.getEditBuffer(), edit);
    EXPECT_EQ (state().programBank->getEditBufferRecord(), edit);

    const auto preset = makeRecord (78);
    state().programBank->writeProgram (5, preset);
    // Makes slot 5, which holds preset, the program that send menu item 2 copies into the edit
    // buffer.
    state().currentProgram = 5;

    main->applySendMenu (2);
    ASSERT_TRUE (emu.waitUntilIdle());

    EXPECT_EQ (state().programBank->getEditBufferRecord(), preset);
    EXPECT_EQ (emu.getEditBuffer(), preset);

    // Each also reloads every view.
    int refreshes = 0;
    for (auto e : state().drainEvents())
        refreshes += ModelEvents::typeOf (e) == editBufferChanged ? 1 : 0;
    EXPECT_EQ (refreshes, 2);

    const auto received = emu.getReceived();
    ASSERT_EQ (received.size(), 2u);
    // The first message the synth received has the size of an edit buffer dump.
    EXPECT_EQ (received[0].size(), (size_t) editBufferDumpSize);
}
