/*
 * Tests how the processor saves and restores host state chunks through TestProcessor's presets and
 * state views. A bank chunk holds a 25-character header, then 128 program records of 256 bytes
 * from offset 25, the edit buffer at 32793 and the current program number at 33049, for 33050
 * bytes. A program chunk holds a 29-character header and one 256-byte record, for 285 bytes. The
 * tests fill slots with known patterns, save, restore into a second instance, and compare slots,
 * edit buffer, current program, events and MIDI output.
 */
#include <gtest/gtest.h>

#include "support/TestProcessor.h"

namespace
{
    // Byte i is (seed * 31 + i * 7) & 0xff; for seed 1, byte 2 is 31 + 14 = 45, so nearby seeds
    // give different records.
    ProgramRecord patterned (int seed)
    {
        ProgramRecord r;
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = (juce::uint8) ((seed * 31 + (int) i * 7) & 0xff);
        return r;
    }

    // Each slot gets seed + slot, so no two slots hold the same record.
    void fillBank (Bank_Program& bank, int seed)
    {
        for (int slot = 0; slot < programsPerBank; ++slot)
            bank.writeProgram (slot, patterned (seed + slot));
    }

    juce::Array<juce::uint8> toArray (const ProgramRecord& r)
    {
        return juce::Array<juce::uint8> (r.data(), (int) r.size());
    }
}

TEST (StateChunks, FreshInstanceWritesBankChunk)
{
    TestProcessor p;
    auto edit = patterned (99);
    p.presets().setEditBufferRecord (edit);
    const auto slot0Before = p.presets().getProgram (0);

    juce::MemoryBlock chunk;
    p->getStateInformation (chunk);

    ASSERT_EQ ((int) chunk.getSize(), StateChunks::bankChunkSize);
    auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 25), "MophoPluginBankVersion100");
    // The chunk carries slot 0 as it was before the save.
    EXPECT_EQ (juce::Array<juce::uint8> (bytes + 25, 256), slot0Before);
    EXPECT_EQ (juce::Array<juce::uint8> (bytes + 32793, 256), toArray (edit));
    EXPECT_EQ (bytes[33049], 0);

    EXPECT_EQ (p.state().currentProgram.load(), 0);
    // After the save, slot 0, the current program, holds the edit buffer.
    EXPECT_EQ (p.presets().getProgram (0), toArray (edit));
}

TEST (StateChunks, BankRoundTripIntoSecondInstance)
{
    TestProcessor a;
    fillBank (a.presets(), 1);
    a->setCurrentProgram (12);
    a.presets().setEditByte (20, 1);

    juce::MemoryBlock chunk;
    a->getStateInformation (chunk);
    // The current program, 12, is stored in the last byte.
    EXPECT_EQ (static_cast<const juce::uint8*> (chunk.getData())[33049], 12);

    TestProcessor b;
    const auto editBefore = b.presets().getEditBuffer();
    const int currentBefore = b.state().currentProgram;
    // A bank restore replaces every program but keeps this instance's edit buffer and current
    // program, although the chunk carries 12.
    b->setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (int slot = 0; slot < programsPerBank; ++slot)
        ASSERT_EQ (b.presets().getProgram (slot), a.presets().getProgram (slot)) << slot;
    EXPECT_EQ (b.presets().getEditBuffer(), editBefore);
    EXPECT_EQ (b.state().currentProgram.load(), currentBefore);
}

TEST (StateChunks, ProgramChunkRoundTrip)
{
    TestProcessor a;
    a->setCurrentProgram (5);
    a.presets().setEditByte (3, 77);
    a.presets().setProgramName (5, "ignored");

    juce::MemoryBlock chunk;
    a->getCurrentProgramStateInformation (chunk);
    ASSERT_EQ ((int) chunk.getSize(), StateChunks::programChunkSize);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) chunk.getData(), 29), "MophoPluginSettingsVersion100");
    // Saving a program chunk copies the edit buffer into the current slot, so the name set on slot
    // 5 does not survive.
    EXPECT_EQ (a.presets().getProgram (5), a.presets().getEditBuffer());

    TestProcessor b;
    b->setCurrentProgram (9);
    EventCollector events (b.state());
    const auto slot8 = b.presets().getProgram (8);
    // The record goes into b's current slot, 9, and its edit buffer; other slots are untouched.
    b->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (b.presets().getProgram (9), a.presets().getEditBuffer());
    EXPECT_EQ (b.presets().getEditBuffer(), a.presets().getEditBuffer());
    EXPECT_EQ (b.presets().getProgram (8), slot8);
    auto posted = events.take();
    ASSERT_EQ (posted.size(), 1u);
    EXPECT_EQ (ModelEvents::typeOf (posted[0]), editBufferChanged);
    // A restore posts one editBufferChanged event and sends nothing to the synth.
    EXPECT_TRUE (b.output->take().empty());
}

TEST (StateChunks, MakeProgramChunk)
{
    TestProcessor p;
    juce::MemoryBlock chunk ("junk", 4);
    // The chunk's earlier 4 bytes are replaced, not appended to.
    p->makeProgramChunk (toArray (patterned (3)), chunk);
    ASSERT_EQ ((int) chunk.getSize(), 285);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) chunk.getData(), 29), "MophoPluginSettingsVersion100");
    EXPECT_EQ (juce::Array<juce::uint8> (static_cast<const juce::uint8*> (chunk.getData()) + 29, 256), toArray (patterned (3)));
}

// Short and junk chunks: only programs lying wholly inside the data are read.
TEST (StateChunks, ShortChunksReadOnlyWholePrograms)
{
    struct Case { int size; int programsRestored; };
    // Programs start at byte 25, 256 bytes each: 281 = 25 + 256 holds one whole program, and 25 +
    // 32767 stops one byte short of the 128th.
    const Case cases[] = { { 0, 0 }, { 24, 0 }, { 25, 0 }, { 280, 0 }, { 281, 1 }, { 284, 1 }, { 25 + 32767, 127 }, { 33050, 128 }, { 40000, 128 } };

    for (auto c : cases)
    {
        TestProcessor p;
        fillBank (p.presets(), 500);
        const auto original = p.presets().getProgram (0);

        // Exactly the claimed size on the heap, so a read past it is caught by
        // the sanitizers.
        std::vector<juce::uint8> data ((size_t) c.size);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (juce::uint8) (i * 13);

        // A zero size is passed with a null pointer.
        p->setStateInformation (data.empty() ? nullptr : data.data(), c.size);

        int restored = 0;
        for (int slot = 0; slot < programsPerBank; ++slot)
            if (p.presets().getProgram (slot) != toArray (patterned (500 + slot)))
                ++restored;
        EXPECT_EQ (restored, c.programsRestored) << c.size;

        TestProcessor q;
        const auto edit = q.presets().getEditBuffer();
        q->setCurrentProgramStateInformation (data.empty() ? nullptr : data.data(), c.size);
        // A program chunk is taken only when it reaches the full 285 bytes.
        EXPECT_EQ (q.presets().getEditBuffer() != edit, c.size >= 285) << c.size;
        (void) original;
    }
}
