/*
 * Checks the library model and its record list against the library file format, in which records
 * of 256 bytes sit between a 13-byte opening marker and a 13-byte closing marker. The helpers
 * build records, load a list straight from an image, cap the process's file size, and bundle a
 * processor, a list and a model. The tests cover round trips through the automatic file and
 * save-as, readers given files of any length, duplicates collapsing on import but not on load, and
 * imports from banks and bank files. They also cover names and category counts, edits that are
 * written to the automatic file at once, applying a record to the current preset, and saves that
 * fail. The automatic file is reached through a static getter, and several tests assert that it is
 * absent when a fixture has just been made.
 */
#include <gtest/gtest.h>

#include "core/ParDes.h"
#include "librarian/LibraryModel.h"
#include "support/ProgramRecords.h"
#include "support/TestProcessor.h"

#include <csignal>
#include <cstring>
#include <set>
#include <sys/resource.h>
#include <vector>

namespace
{
    // Seeds 0 to n−1 give different bytes, so an import collapses none of them. Categories cycle
    // through 0–25, the range that has names in the category test; for example, n = 30 gives
    // categories 0–25 and then 0–3.
    std::vector<ProgramRecord> distinctRecords (int n)
    {
        std::vector<ProgramRecord> records;
        for (int i = 0; i < n; ++i)
            records.push_back (makeRecord (i, {}, i % 26));
        return records;
    }

    // The library := exactly these records, as a replacing import would leave it.
    void fill (VekFile& list, const std::vector<ProgramRecord>& records)
    {
        // The records are wrapped in the file markers and loaded as the automatic load would load
        // them, bypassing the import buffer and its duplicate removal. If the ASSERT fails, gtest
        // returns only from this helper, so the calling test keeps running.
        const auto block = joined (records);
        list.loadLibraryFileImage (LibraryFileFormat::buildImage (block.getData(), block.getSize()).getData(),
                                   (size_t) LibraryFileFormat::headerSize + block.getSize());
        ASSERT_EQ (list.getNumRecords(), (int) records.size());
    }

    juce::MemoryBlock fixtureBytes (const char* name)
    {
        return bytesOf (juce::File (TARSIVO_FIXTURES_DIR).getChildFile (name));
    }

    juce::MemoryBlock fileOfSize (size_t size)
    {
        juce::MemoryBlock block (size);
        // The i / 256 term shifts the pattern in each 256-byte block. Without it, 13 × 256 ≡ 0
        // (mod 256) would make every record identical, and an import would collapse them to one.
        // For example, byte 0 is 0, byte 1 is 13, and byte 256 is 3329 mod 256, which is 1.
        for (size_t i = 0; i < size; ++i)
            block[i] = (char) (i * 13 + i / 256);
        return block;
    }

    // A file-size limit for this process: writes past it fail, as on a full
    // disk, even for root.
    struct FileSizeLimit
    {
        // Only the soft limit is lowered, and the hard limit and old soft limit are kept in
        // `previous`. Because SIGXFSZ is ignored, a write past the limit fails with an error
        // instead of ending the process. `active` stays false when setrlimit refuses, and the
        // caller then skips the test.
        explicit FileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limited = previous;
            limited.rlim_cur = bytes;
            active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }

        // Restores the limit before the signal handler, so no write can pass the restored limit
        // while SIGXFSZ is still ignored.
        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
        bool active = false;
    };

    // A library and its model on a headless processor with its own settings folder.
    struct LibraryFixture
    {
        // The model takes the list and the processor at construction. Declaring both above `model`
        // makes sure they are built before it and destroyed after it.
        LibraryFixture() : model (list, *processor) {}

        TestProcessor processor;
        VekFile list;
        LibraryModel model;

        juce::MemoryBlock automaticFileBytes() const { return bytesOf (LibraryModel::getAutomaticFile()); }
    };

    // Copies every record in library order, duplicates included, so tests can compare whole
    // libraries as vectors.
    std::vector<ProgramRecord> recordsOf (const VekFile& list)
    {
        std::vector<ProgramRecord> out;
        for (int i = 0; i < list.getNumRecords(); ++i)
            out.push_back (list.getRecord (i));
        return out;
    }
}

//==============================================================================
TEST (LibraryFile, RoundTripsAreByteExact)
{
    for (int n : { 1, 3, 200 })
    {
        SCOPED_TRACE (n);
        LibraryFixture f;
        const auto records = distinctRecords (n);
        const auto block = joined (records);
        f.list.importRecords (block, 0);
        // commitImport(false) replaces the library with the import buffer instead of appending to
        // it.
        ASSERT_TRUE (f.list.commitImport (false));

        const auto image = f.list.buildLibraryFileImage();
        // The image is the two 13-byte markers plus 256 bytes per record, so n = 3 gives 26 + 768
        // = 794 bytes.
        ASSERT_EQ (image.getSize(), 26u + 256u * (size_t) n);
        EXPECT_EQ (std::memcmp (image.getData(), "Mopho  Libr >", 13), 0);
        EXPECT_EQ (std::memcmp (static_cast<const char*> (image.getData()) + 13, block.getData(), block.getSize()), 0);
        EXPECT_EQ (std::memcmp (static_cast<const char*> (image.getData()) + 13 + block.getSize(), "< Mopho  Libr", 13), 0);

        // Through the automatic file and back.
        ASSERT_TRUE (f.model.saveAutomaticFile());
        // The automatic save must write exactly the image that buildLibraryFileImage produces.
        EXPECT_EQ (f.automaticFileBytes(), image);
        // Clearing first shows that the records come from the file rather than from the list that
        // is still in memory.
        f.list.clearLibrary();
        ASSERT_TRUE (f.model.loadAutomaticFile());
        EXPECT_EQ (f.list.getLibraryData(), block);
        EXPECT_EQ (f.list.getNumRows(), n);

        // Through "From Library File".
        const auto other = f.processor.folder.getChildFile ("other.m_l");
        // saveLibraryAs writes the same image. Reading it back needs an import followed by a
        // replacing commit.
        ASSERT_TRUE (f.model.saveLibraryAs (other));
        EXPECT_EQ (bytesOf (other), image);
        f.list.clearLibrary();
        ASSERT_TRUE (f.model.importLibraryFile (other));
        ASSERT_TRUE (f.model.commitImport (false));
        EXPECT_EQ (f.list.getLibraryData(), block);
    }
}

TEST (LibraryFile, TheCheckedInLibraryReadsAndRebuildsExactly)
{
    const auto fixture = fixtureBytes ("library_3.m_l");
    // Three records plus the two markers give 794 bytes.
    ASSERT_EQ (fixture.getSize(), 26u + 3u * 256u);

    VekFile list;
    list.loadLibraryFileImage (fixture.getData(), fixture.getSize());

    const struct { const char* name; int category; } expected[] =
    {
        { "Fixture Lead 1  ", 3 }, { "Fixture Bass 2  ", 12 }, { "Fixture Pad 3   ", 25 },
    };

    ASSERT_EQ (list.getNumRecords(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (list.getRecordName (i), expected[i].name);
        // The fixture holds the records that makeRecord gives for seeds 0–2 with these names and
        // categories, so a rebuilt record must match it byte for byte.
        EXPECT_EQ (list.getRecord (i), makeRecord (i, expected[i].name, expected[i].category));
    }

    // Reading the fixture and building the image again must reproduce the checked-in bytes
    // exactly.
    EXPECT_EQ (list.buildLibraryFileImage(), fixture);
}

TEST (LibraryFile, ReadersStayInsideFilesOfAnySize)
{
    // size of the file -> whole records after the 13-byte header
    const struct { size_t size; int records; } cases[] =
    {
        { 0, 0 }, { 1, 0 }, { 12, 0 }, { 13, 0 }, { 14, 0 }, { 26, 0 }, { 268, 0 },
        { 269, 1 }, { 270, 1 }, { 281, 1 }, { 282, 1 }, { 524, 1 }, { 525, 2 }, { 537, 2 },
        { 538, 2 }, { 26 + 256 * 7 + 101, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.size);
        // Each case in the table equals (size − 13) / 256 rounded down, with 0 below 13 bytes. For
        // example, 1919 bytes gives 1906 / 256 = 7, while 268 gives 0 and 269 gives 1.
        EXPECT_EQ (LibraryFileFormat::countWholeRecords (c.size, 13), c.records);

        // An exactly sized heap copy, so a reader that strays would read freed
        // or foreign memory instead of zeros.
        const auto bytes = fileOfSize (c.size);
        std::unique_ptr<char[]> exact (new char[c.size + 1]);
        if (c.size > 0)   // an empty block has no data pointer, and memcpy takes none
            std::memcpy (exact.get(), bytes.getData(), c.size);

        VekFile list;
        list.loadLibraryFileImage (exact.get(), c.size);
        ASSERT_EQ (list.getNumRecords(), c.records);
        if (c.records > 0)
        {
            // The library holds the whole records starting right after the 13 leading bytes, in
            // file order. A trailing partial record is dropped.
            EXPECT_EQ (std::memcmp (list.getLibraryData().getData(), exact.get() + 13, (size_t) c.records * 256), 0);
        }

        // The third argument is the offset where reading starts, and it is the same 13 that the
        // file readers skip.
        list.importRecords (exact.get(), c.size, 13);
        EXPECT_EQ (list.getNumImportRecords(), c.records);

        // The same sizes as files on disk, through both readers.
        LibraryFixture f;
        LibraryModel::getAutomaticFile().replaceWithData (bytes.getData(), bytes.getSize());
        LibraryModel::getAutomaticFile().create();   // an empty file is removed by the line above
        ASSERT_TRUE (LibraryModel::getAutomaticFile().existsAsFile());
        // The automatic load reports success for any file that exists, even one that has no whole
        // record.
        EXPECT_TRUE (f.model.loadAutomaticFile());
        EXPECT_EQ (f.list.getNumRecords(), c.records);
        // The `loaded` field of importLibraryFile is true only when at least one record was read,
        // unlike the automatic load.
        EXPECT_EQ (f.model.importLibraryFile (LibraryModel::getAutomaticFile()).loaded, c.records > 0);
        EXPECT_EQ (f.list.getNumImportRecords(), c.records);
    }

    // Starts at or past the end, or before the data, read nothing.
    VekFile list;
    const auto bytes = fileOfSize (600);
    // A start equal to the size, a start past the end, and a negative start each leave the import
    // buffer empty.
    list.importRecords (bytes.getData(), 600, 600);
    EXPECT_EQ (list.getNumImportRecords(), 0);
    list.importRecords (bytes.getData(), 600, 5000);
    EXPECT_EQ (list.getNumImportRecords(), 0);
    list.importRecords (bytes, -1);
    EXPECT_EQ (list.getNumImportRecords(), 0);
}

TEST (LibraryFile, AMissingAutomaticFileLeavesTheLibraryEmpty)
{
    LibraryFixture f;
    ASSERT_FALSE (LibraryModel::getAutomaticFile().exists());
    EXPECT_FALSE (f.model.loadAutomaticFile());
    EXPECT_EQ (f.list.getNumRecords(), 0);
    EXPECT_FALSE (LibraryModel::getAutomaticFile().exists());
}

//==============================================================================
TEST (LibraryImport, IdenticalRecordsCollapseOnImportButNotOnLoad)
{
    LibraryFixture f;
    const auto a = makeRecord (1), b = makeRecord (2);
    const auto block = joined ({ a, b, a, a });
    const auto image = LibraryFileFormat::buildImage (block.getData(), block.getSize());
    // Four records with repeats are written as the automatic file, so the same bytes can go
    // through both the load and the import readers.
    LibraryModel::getAutomaticFile().replaceWithData (image.getData(), image.getSize());

    // A load keeps every record as it stands, repeats included.
    ASSERT_TRUE (f.model.loadAutomaticFile());
    EXPECT_EQ (recordsOf (f.list), (std::vector<ProgramRecord> { a, b, a, a }));

    // An import keeps only the first copy of each distinct record, in order, so a, b, a, a becomes
    // a, b.
    ASSERT_TRUE (f.model.importLibraryFile (LibraryModel::getAutomaticFile()));
    EXPECT_EQ (f.list.getImportBuffer(), joined ({ a, b }));

    // A record that differs in one byte only is not a duplicate.
    auto almost = a;
    // Flips the lowest bit of the last byte, so the duplicate check must compare all 256 bytes.
    almost[255] ^= 1;
    f.list.importRecords (joined ({ a, almost, a }), 0);
    EXPECT_EQ (f.list.getImportBuffer(), joined ({ a, almost }));
}

TEST (LibraryImport, AppendingTheSameSourceTwiceDuplicatesIt)
{
    LibraryFixture f;
    const auto a = makeRecord (1), b = makeRecord (2), c = makeRecord (3), d = makeRecord (4);
    // The library starts as a and b without going through the import buffer.
    fill (f.list, { a, b });

    // The buffer collapses c, d, c to c, d, and the append then adds them after a and b.
    f.list.importRecords (joined ({ c, d, c }), 0);
    ASSERT_TRUE (f.model.commitImport (true));
    EXPECT_EQ (recordsOf (f.list), (std::vector<ProgramRecord> { a, b, c, d }));

    // The buffer keeps its records after the commit.
    ASSERT_TRUE (f.model.commitImport (true));
    // An append does not check the buffer against the library, so committing the same buffer again
    // adds c and d a second time.
    EXPECT_EQ (recordsOf (f.list), (std::vector<ProgramRecord> { a, b, c, d, c, d }));

    // A replacing commit also returns the view to filter mode 0, listing all records.
    ASSERT_TRUE (f.model.commitImport (false));
    EXPECT_EQ (recordsOf (f.list), (std::vector<ProgramRecord> { c, d }));
    EXPECT_EQ (f.list.getFilterMode(), 0);
    EXPECT_EQ (f.list.getNumRows(), 2);

    // Nothing to commit: the library stays.
    f.list.clearImportBuffer();
    // commitImport returns false and changes nothing when the buffer is empty.
    EXPECT_FALSE (f.model.commitImport (false));
    EXPECT_EQ (recordsOf (f.list), (std::vector<ProgramRecord> { c, d }));
}

TEST (LibraryImport, SynthAndPresetBanksGiveTheirDistinctPrograms)
{
    LibraryFixture f;

    for (int bank = 0; bank < 3; ++bank)
    {
        SCOPED_TRACE (bank);
        // The mirror of each synth bank holds 128 raw 256-byte programs, read straight from
        // getRawBank.
        const auto* mirror = f.processor.state().getSynthBank (bank);
        std::set<std::vector<juce::uint8>> distinct;
        // The expected count is the number of distinct slot contents, because the import drops
        // repeats.
        for (int slot = 0; slot < programsPerBank; ++slot)
            distinct.insert (std::vector<juce::uint8> (mirror->getRawBank() + slot * 256, mirror->getRawBank() + slot * 256 + 256));

        f.model.importSynthBank (bank);
        EXPECT_EQ (f.list.getNumImportRecords(), (int) distinct.size());
        // Slot 0's program is always the first record imported, because the first occurrence of
        // each program is kept.
        EXPECT_EQ (std::memcmp (f.list.getImportBuffer().getData(), mirror->getRawBank(), 256), 0);
    }

    // Only banks 0–2 are accepted, and any other number leaves the import buffer empty.
    f.model.importSynthBank (3);
    EXPECT_EQ (f.list.getNumImportRecords(), 0);
    f.model.importSynthBank (-1);
    EXPECT_EQ (f.list.getNumImportRecords(), 0);

    // The preset bank starts as 128 copies of one program; its edit buffer is not taken.
    auto& presets = f.processor.presets();
    // Every other slot keeps the default program, so the distinct programs are that default, slot
    // 3 and slot 7.
    presets.writeProgram (7, makeRecord (7));
    presets.writeProgram (3, makeRecord (3));
    presets.setEditBufferRecord (makeRecord (99));
    const auto defaultProgram = presets.getProgram (0);

    f.model.importPresetBank();
    // The import keeps slot order, so the records are the default (first met in slot 0), then slot
    // 3, then slot 7.
    ASSERT_EQ (f.list.getNumImportRecords(), 3);
    f.list.commitImport (false);
    EXPECT_EQ (juce::Array<juce::uint8> (f.list.getRecord (0).data(), 256), defaultProgram);
    EXPECT_EQ (f.list.getRecord (1), makeRecord (3));
    EXPECT_EQ (f.list.getRecord (2), makeRecord (7));
}

TEST (LibraryImport, APartlyFilledBankGivesOnlyItsPrograms)
{
    VekFile list;
    Bank_Program staging ({});
    for (int slot = 0; slot < 3; ++slot)
        staging.writeProgram (slot, makeRecord (slot));

    const struct { int count; int records; } cases[] =
    {
        { 128, 3 }, { 2, 2 }, { 0, 0 }, { -5, 0 }, { 1000, 3 },
    };

    for (const auto& c : cases)
    {
        // The count limits how many slots are read. Zero and negative counts read none, and 1000
        // is held to the bank, which still gives the 3 written programs.
        list.importSynthBank (staging, c.count);
        EXPECT_EQ (list.getNumImportRecords(), c.records) << c.count;
    }

    Bank_Program empty ({});
    list.importSynthBank (empty, 128);
    EXPECT_EQ (list.getNumImportRecords(), 0);
}

TEST (LibraryImport, BankFilesGiveAtMost128Programs)
{
    LibraryFixture f;
    // Builds n program-dump frames with bank i / 128 and program i % 128. For example, dump 129 is
    // bank 1, program 1.
    auto dumps = [] (int n)
    {
        juce::MemoryBlock file;
        for (int i = 0; i < n; ++i)
        {
            const auto r = makeRecord (i);
            uint8_t frame[programDumpSize];
            makeProgramDumpBytes (i / 128, i % 128, r.data(), r.size(), frame);
            file.append (frame, sizeof (frame));
        }
        return file;
    };

    const struct { int dumps; int records; } cases[] = { { 1, 1 }, { 5, 5 }, { 128, 128 }, { 130, 128 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dumps);
        const auto file = f.processor.folder.getChildFile ("bank.syx");
        const auto bytes = dumps (c.dumps);
        file.replaceWithData (bytes.getData(), bytes.getSize());

        ASSERT_TRUE (f.model.importBankFile (file));
        ASSERT_EQ (f.list.getNumImportRecords(), c.records);
        f.list.commitImport (false);
        // After a replacing commit, the last record must be the dump with the highest index that
        // was kept.
        EXPECT_EQ (f.list.getRecord (c.records - 1), makeRecord (c.records - 1));
    }

    // No program dumps, or no file: the import buffer is emptied.
    const auto text = f.processor.folder.getChildFile ("notes.txt");
    // The file exists but holds no program dump.
    text.replaceWithText ("no program dumps in here at all");
    // The buffer is filled first so the test can show that a failed bank import empties it instead
    // of leaving it as it was.
    f.list.importRecords (joined ({ makeRecord (1) }), 0);
    EXPECT_FALSE (f.model.importBankFile (text));
    EXPECT_EQ (f.list.getNumImportRecords(), 0);
    f.list.importRecords (joined ({ makeRecord (1) }), 0);
    EXPECT_FALSE (f.model.importBankFile (f.processor.folder.getChildFile ("missing.syx")));
    EXPECT_EQ (f.list.getNumImportRecords(), 0);
}

//==============================================================================
TEST (LibraryRecords, NamesAndCategoryCounts)
{
    // name bytes (16) -> list name, editable name; category byte -> counted, category name
    const struct { const char* nameBytes; const char* shown; const char* editable; int category; bool counted; bool named; } cases[] =
    {
        { "Plain Name 12345", "Plain Name 12345", "Plain Name 12345",   0, true,  true },
        { "Tab\tAnd\x1f" "Ctrl    ", "TabAAndACtrl    ", "Tab And Ctrl    ", 5, true,  true },
        { "Del\x7f High\x80\xff" "end  ", "Del\x7f HighAAend  ", "Del  High  end  ", 25, true, true },
        { "Twenty Six      ", "Twenty Six      ", "Twenty Six      ", 26, true,  false },
        { "Twenty Nine     ", "Twenty Nine     ", "Twenty Nine     ", 29, true,  false },
        { "Thirty          ", "Thirty          ", "Thirty          ", 30, false, false },
        { "Max             ", "Max             ", "Max             ", 255, false, false },
    };

    // Each record gets the name bytes and the category byte of its case, and a different seed for
    // the rest of its bytes.
    std::vector<ProgramRecord> records;
    for (const auto& c : cases)
    {
        auto r = makeRecord ((int) records.size());
        std::memcpy (r.data() + programNameOffset, c.nameBytes, 16);
        r[programCategoryOffset] = (juce::uint8) c.category;
        records.push_back (r);
    }
    records.push_back (records[0]);   // a second record of category 0

    VekFile list;
    fill (list, records);

    // In the table, categories 0–29 are counted and 30 and above are not, while names exist only
    // for 0–25.
    std::array<int, VekFile::numCategoryCounters> expected {};
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.shown);
        // In the list name, control bytes and bytes of 0x80 and above show as 'A', and 0x7f is
        // kept. For example, "Tab\tAnd\x1f" becomes "TabAAndA".
        EXPECT_EQ (list.getRecordName ((int) i), c.shown);
        // In the editable name, each of those bytes, 0x7f included, becomes a blank, so a rename
        // cannot write them back as 'A'.
        EXPECT_EQ (list.getEditableRecordName ((int) i), c.editable);
        EXPECT_EQ (ParDes::getCategoryName (c.category).isNotEmpty(), c.named);
        if (c.counted)
            ++expected[(size_t) c.category];
    }
    ++expected[0];

    for (int counter = 0; counter < VekFile::numCategoryCounters; ++counter)
        EXPECT_EQ (list.getCategoryCount (counter), expected[(size_t) counter]) << counter;

    // An index outside the list gives an empty name instead of reading out of range.
    EXPECT_EQ (list.getRecordName (-1), "");
    EXPECT_EQ (list.getRecordName (list.getNumRecords()), "");

    // Writing names: cut or padded to 16; 20..159 kept, anything else a blank.
    const struct { juce::String typed; const char* stored; } names[] =
    {
        { "Short", "Short           " },
        { "A name far longer than sixteen", "A name far longe" },
        { juce::String::charToString (0x9f) + juce::String::charToString (0xa0) + "x" + juce::String::charToString (0x263a) + juce::String::charToString (19),
          "\x9f x  " "           " },
    };

    for (const auto& n : names)
    {
        // The typed text is cut or padded to the 16 name bytes before it is compared. The third
        // case turns five typed characters into "\x9f x  " followed by blanks.
        ASSERT_TRUE (list.setRecordName (0, n.typed));
        EXPECT_EQ (std::memcmp (list.getRecord (0).data() + programNameOffset, n.stored, 16), 0) << n.stored;
    }

    EXPECT_FALSE (list.setRecordName (list.getNumRecords(), "x"));
    // The category must fit in one byte, so 256 is refused, and so is a negative record index.
    EXPECT_FALSE (list.setRecordCategory (0, 256));
    EXPECT_FALSE (list.setRecordCategory (-1, 3));
}

//==============================================================================
TEST (LibraryChanges, AddCurrentAppendsOnceAndSelectsItsRow)
{
    LibraryFixture f;
    auto& presets = f.processor.presets();
    const auto current = makeRecord (40, "Current", 4);
    // The edit buffer already carries this name and category, so the first add yields exactly
    // `current`.
    presets.setEditBufferRecord (current);
    fill (f.list, { makeRecord (1), makeRecord (2) });

    EXPECT_FALSE (f.model.isCurrentProgramInLibrary());
    // Adds a copy of the edit buffer with the given name and category, and selects its row when
    // the view shows it.
    ASSERT_TRUE (f.model.addCurrentProgram ("Current", 4));
    EXPECT_EQ (f.list.getNumRecords(), 3);
    EXPECT_EQ (f.list.getRecord (2), current);
    EXPECT_EQ (f.list.getSelectedRow(), 2);
    // Under "LIST ALL" the row number and the record number are the same.
    EXPECT_EQ (f.list.getSelectedRecord(), 2);
    EXPECT_TRUE (f.model.isCurrentProgramInLibrary());

    // The same final bytes again: nothing appended, no row selected.
    EXPECT_FALSE (f.model.addCurrentProgram ("Current", 4));
    // A repeat add of identical bytes appends nothing and clears the selection.
    EXPECT_EQ (f.list.getNumRecords(), 3);
    EXPECT_EQ (f.list.getSelectedRow(), -1);

    // Another name or category makes another record. Under a filter the new
    // record is selected only when it is a row of the view.
    f.list.setFilterCategory (9);
    // Mode 1 shows only the filter category, here 9, so a new record of category 4 is not a row
    // and stays unselected.
    f.list.applyFilter (1);
    // An empty name is stored as "Untitled" padded to 16 characters.
    ASSERT_TRUE (f.model.addCurrentProgram ("", 4));
    EXPECT_EQ (f.list.getRecordName (3), "Untitled        ");
    EXPECT_EQ (f.list.getSelectedRow(), -1);

    // The new record has category 9, so it is the only row of the view. Row 0 maps to record 4,
    // and that record is selected.
    ASSERT_TRUE (f.model.addCurrentProgram ("Nine", 9));
    EXPECT_EQ (f.list.getFilterMode(), 1);
    EXPECT_EQ (f.list.getNumRows(), 1);
    EXPECT_EQ (f.list.getSelectedRecord(), 4);
    EXPECT_EQ (f.list.getRecord (4)[programCategoryOffset], 9);

    // The edit buffer itself is left alone.
    EXPECT_EQ (presets.getEditBufferRecord(), current);
}

TEST (LibraryChanges, DeleteRenameAndClearFollowTheSelection)
{
    LibraryFixture f;
    fill (f.list, { makeRecord (0, "Zero", 2), makeRecord (1, "One", 7), makeRecord (2, "Two", 2) });

    // Nothing selected: nothing happens.
    EXPECT_FALSE (f.model.deleteSelected());
    EXPECT_FALSE (f.model.commitRename ("Name", 3));
    EXPECT_EQ (f.list.getNumRecords(), 3);

    // Deleting the only record of the category on show leaves an empty view.
    f.list.setFilterCategory (7);
    // Under category 7, row 0 is record 1, the only record of that category.
    f.list.applyFilter (1);
    f.list.selectRow (0);
    ASSERT_EQ (f.list.getSelectedRecord(), 1);
    // Deleting it shifts record "Two" down to index 1 and clears the selection.
    ASSERT_TRUE (f.model.deleteSelected());
    EXPECT_EQ (f.list.getNumRows(), 0);
    EXPECT_EQ (f.list.getCategoryCount (7), 0);
    EXPECT_EQ (f.list.getCategoryCount (2), 2);
    EXPECT_EQ (f.list.getSelectedRecord(), -1);
    EXPECT_EQ (f.list.getRecordName (1), "Two             ");

    // Renaming under "LIST ALL" shows the filter category's view afterwards.
    f.list.setFilterCategory (0);
    // The filter category is set to 0 while mode 0 still lists every record, so row 1 is record 1.
    f.list.applyFilter (0);
    f.list.selectRow (1);
    // An empty name is refused and leaves the record as it was.
    EXPECT_FALSE (f.model.commitRename ("", 0));
    EXPECT_EQ (f.list.getRecordName (1), "Two             ");
    // The rename switches the view to mode 1 with the filter category 0. Only the renamed record
    // has that category, so it is the only row.
    ASSERT_TRUE (f.model.commitRename ("Renamed", 0));
    EXPECT_EQ (f.list.getRecordName (1), "Renamed         ");
    EXPECT_EQ (f.list.getRecord (1)[programCategoryOffset], 0);
    EXPECT_EQ (f.list.getFilterMode(), 1);
    EXPECT_EQ (f.list.getRows(), (juce::Array<int> { 1 }));
    EXPECT_EQ (f.list.getCategoryCount (0), 1);

    // Clearing writes the empty library, so it stays cleared.
    f.model.clearLibrary();
    // clearLibrary also returns the view to mode 0 and writes the image that holds only the
    // markers.
    EXPECT_EQ (f.list.getNumRecords(), 0);
    EXPECT_EQ (f.list.getFilterMode(), 0);
    EXPECT_EQ (f.automaticFileBytes(), LibraryFileFormat::buildImage (nullptr, 0));
    // The list is refilled without writing, so the load that follows shows the cleared file still
    // on disk.
    fill (f.list, { makeRecord (5) });
    ASSERT_TRUE (f.model.loadAutomaticFile());
    EXPECT_EQ (f.list.getNumRecords(), 0);

    // Deleting the last record one by one ends in the same empty library.
    fill (f.list, { makeRecord (6) });
    // Deleting the only record writes the same marker-only image that clearLibrary writes.
    f.list.applyFilter (0);
    f.list.selectRow (0);
    ASSERT_TRUE (f.model.deleteSelected());
    EXPECT_EQ (f.automaticFileBytes(), LibraryFileFormat::buildImage (nullptr, 0));
    fill (f.list, { makeRecord (7) });
    ASSERT_TRUE (f.model.loadAutomaticFile());
    EXPECT_EQ (f.list.getNumRecords(), 0);
}

TEST (LibraryChanges, EveryCommittedChangeIsWrittenToTheAutomaticFile)
{
    LibraryFixture f;
    f.processor.presets().setEditBufferRecord (makeRecord (50));

    // Each step must leave on disk the same image that the list would build at that moment.
    const auto matches = [&f]
    {
        return f.automaticFileBytes() == f.list.buildLibraryFileImage();
    };

    f.list.importRecords (joined (distinctRecords (4)), 0);
    ASSERT_FALSE (LibraryModel::getAutomaticFile().exists());   // an import alone commits nothing
    f.model.commitImport (false);
    EXPECT_TRUE (matches()) << "import";

    f.model.addCurrentProgram ("Added", 3);
    EXPECT_TRUE (matches()) << "add";
    EXPECT_EQ (f.list.getNumRecords(), 5);

    // Under "LIST ALL", row 0 is record 0.
    f.list.selectRow (0);
    f.model.commitRename ("Renamed", 1);
    EXPECT_TRUE (matches()) << "rename";

    // The rename switched the view to mode 1, so mode 0 is restored before row 2 is taken as
    // record 2.
    f.list.applyFilter (0);
    f.list.selectRow (2);
    f.model.deleteSelected();
    EXPECT_TRUE (matches()) << "delete";
    EXPECT_EQ (f.list.getNumRecords(), 4);

    f.model.clearLibrary();
    EXPECT_TRUE (matches()) << "clear";
    // An empty library writes only the two 13-byte markers, which is 26 bytes.
    EXPECT_EQ (f.automaticFileBytes().getSize(), 26u);

    // The folder is made by the write when it is missing.
    f.processor.folder.deleteRecursively();
    f.list.importRecords (joined (distinctRecords (2)), 0);
    f.model.commitImport (false);
    EXPECT_TRUE (matches()) << "missing folder";
}

//==============================================================================
TEST (LibraryApply, FillsTheCurrentPresetAndTheEditBuffer)
{
    LibraryFixture f;
    auto& presets = f.processor.presets();
    const auto before = presets.getProgram (5);
    fill (f.list, { makeRecord (1, "One"), makeRecord (2, "Two") });
    // The current program number chooses which preset slot receives the applied record.
    f.processor.state().currentProgram = 5;

    // No selection: nothing changes.
    EXPECT_FALSE (f.model.applySelected());
    // applySelected returns false without a selection and leaves slot 5 unchanged.
    EXPECT_EQ (presets.getProgram (5), before);

    // Under "LIST ALL", row 1 is the record "Two".
    f.list.selectRow (1);
    ASSERT_TRUE (f.model.applySelected());

    ProgramRecord slot;
    presets.copyProgramTo (5, slot);
    EXPECT_EQ (slot, makeRecord (2, "Two"));
    EXPECT_EQ (presets.getEditBufferRecord(), makeRecord (2, "Two"));
    // `before` was read from slot 5, and slot 4 still holds the same default program, so only slot
    // 5 changed.
    EXPECT_EQ (presets.getProgram (4), before);
}

//==============================================================================
TEST (LibrarySave, AFailedWriteKeepsTheOldFileAndIsReported)
{
    LibraryFixture f;
    // The "saves" folder does not exist yet, so the first save must create it.
    const auto target = f.processor.folder.getChildFile ("saves").getChildFile ("kept.m_l");

    fill (f.list, { makeRecord (1) });
    ASSERT_TRUE (f.model.saveLibraryAs (target));
    const auto old = bytesOf (target);
    // One record plus the markers is 282 bytes.
    ASSERT_EQ (old.getSize(), 26u + 256u);

    // A write that fails part way through (the disk fills up).
    f.list.importRecords (joined (distinctRecords (200)), 0);
    f.list.commitImport (false);
    bool saved = true;
    {
        // The limit lives in this block, so it is lifted before the checks below read and write
        // files. GTEST_SKIP also runs the destructor.
        FileSizeLimit limit (4096);
        if (! limit.active)
            GTEST_SKIP() << "no file-size limit on this system";
        saved = f.model.saveLibraryAs (target);
    }
    EXPECT_FALSE (saved);
    // The earlier file survives byte for byte, so a failed save never writes over it in place.
    EXPECT_EQ (bytesOf (target), old);
    // The folder holds only the kept file, so no partial or temporary file is left behind.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no temporary file is left behind";

    // A folder that cannot be made: its parent is a regular file.
    const auto blocker = f.processor.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // The folder cannot be created because its parent is a regular file, and that file's text
    // stays unchanged.
    EXPECT_FALSE (f.model.saveLibraryAs (blocker.getChildFile ("lib.m_l")));
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");

    // A default-constructed File and a path that names a folder are both refused.
    EXPECT_FALSE (f.model.saveLibraryAs (juce::File()));
    EXPECT_FALSE (f.model.saveLibraryAs (f.processor.folder));
}
