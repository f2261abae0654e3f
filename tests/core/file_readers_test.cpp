#include <gtest/gtest.h>

#include "core/FileMan.h"
#include "core/SettingsFiles.h"
#include "support/GuiTestHelpers.h"
#include "support/MessagePump.h"
#include "support/TempSettingsFolder.h"

#include <optional>

namespace
{
    juce::File fixture (const char* name)
    {
        return juce::File (TARSIVO_FIXTURES_DIR).getChildFile (name);
    }

    juce::String nameOf (DSI_Program& program)
    {
        return program.getName().trimEnd();
    }

    // A scratch folder, removed at the end.
    struct TempFolder
    {
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            auto f = folder.getChildFile (name);
            f.replaceWithData (bytes.getData(), bytes.getSize());
            f.create();
            return f;
        }

        juce::File folder = juce::File::createTempFile ("tarsivo-files");
    };

    juce::MemoryBlock block (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock b;
        for (int v : bytes)
            b.append (&v, 1);
        return b;
    }
}

//==============================================================================
TEST (ProgramFile, ReadersOfTheFixtures)
{
    const struct { const char* file; bool loads; const char* name; } cases[] =
    {
        { "program_with_junk.syx", true,  "Junk Before" },      // junk before and after one dump
        { "two_dumps.syx",         true,  "First Dump" },       // the first of two loads
        { "edit_buffer_only.syx",  true,  "Only Edit Buffer" },
        { "bank_128.syx",          true,  "Slot 000" },         // the first program dump
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        FileMan files;
        const auto result = files.loadProgramFile (fixture (c.file));
        EXPECT_EQ ((bool) result, c.loads);
        EXPECT_TRUE (result.message.isEmpty());
        ASSERT_NE (files.program, nullptr);
        EXPECT_EQ (nameOf (*files.program), c.name);
    }

    // The first message is kept as it was in the file, dumps appended in turn.
    FileMan files;
    ASSERT_TRUE (files.loadProgramFile (fixture ("two_dumps.syx")));
    EXPECT_EQ (files.sysexBytes.size(), 298);
    EXPECT_EQ (files.sysexBytes.getFirst(), 0xf0);
    EXPECT_EQ (files.sysexBytes.getLast(), 0xf7);
    EXPECT_EQ (files.program->data[3], 0xa0);   // a high bit through the 7-bit form
    ASSERT_TRUE (files.loadProgramFile (fixture ("edit_buffer_only.syx")));
    EXPECT_EQ (files.sysexBytes.size(), 2 * 298);
}

TEST (ProgramFile, EdgeFiles)
{
    TempFolder temp;
    juce::MemoryBlock record (256, true);
    static_cast<juce::uint8*> (record.getData())[0] = 0xf0;
    static_cast<juce::uint8*> (record.getData())[255] = 0xf7;

    const struct { const char* name; juce::File file; bool loads; } cases[] =
    {
        { "nine bytes, a whole message", temp.write ("nine.syx", block ({ 0xf0, 1, 2, 3, 4, 5, 6, 7, 0xf7 })), false },
        { "no start byte",               temp.write ("nostart.syx", block ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7, 0xf7 })), false },
        { "no end after the start",      temp.write ("noend.syx", block ({ 0xf7, 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9 })), false },
        { "a size no program has",       temp.write ("odd.syx", block ({ 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 })), false },
        { "a 256-byte record",           temp.write ("record.syx", record), true },
        { "empty",                       temp.write ("empty.syx", {}), false },
        { "missing",                     temp.folder.getChildFile ("missing.syx"), false },
        { "a folder",                    temp.folder, false },
        { "no file at all",              juce::File(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FileMan files;
        const auto result = files.loadProgramFile (c.file);
        EXPECT_EQ ((bool) result, c.loads);
        EXPECT_TRUE (result.message.isEmpty());
    }
}

TEST (ProgramFile, ExtractSysexTakesTheFirstWholeMessage)
{
    const struct { std::vector<int> in, out; } cases[] =
    {
        { { 1, 2, 0xf0, 5, 0xf7, 0xf0, 6, 0xf7 }, { 0xf0, 5, 0xf7 } },
        { { 0xf7, 0xf0, 0xf7 },                   { 0xf0, 0xf7 } },
        { { 0xf0, 1, 2 },                         {} },
        { { 1, 2, 0xf7 },                         {} },
        { {},                                     {} },
    };

    for (const auto& c : cases)
    {
        juce::Array<juce::uint8> in;
        for (int v : c.in)
            in.add ((juce::uint8) v);

        std::vector<int> out;
        for (auto b : FileMan::extractSysex (in))
            out.push_back (b);
        EXPECT_EQ (out, c.out);
    }
}

//==============================================================================
TEST (BankFile, ReadersOfTheFixtures)
{
    const struct { const char* file; int frames; const char* first; } cases[] =
    {
        { "bank_128.syx",          128, "Slot 000" },
        { "two_dumps.syx",         1,   "Second Dump" },   // the program dump behind an edit-buffer dump
        { "edit_buffer_only.syx",  0,   nullptr },         // refused: not a bank
        { "program_with_junk.syx", 0,   nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        FileMan files;
        const auto result = files.loadBankFile (fixture (c.file));
        EXPECT_EQ ((bool) result, c.frames > 0);
        ASSERT_NE (files.program, nullptr);
        EXPECT_EQ (files.program->dumpCount, c.frames);

        if (c.frames > 0)
        {
            EXPECT_EQ (files.fileBytes.size(), 300 * c.frames);
            EXPECT_EQ (files.fileBytes, files.program->data);

            DSI_Program first;
            ASSERT_TRUE (first.loadFromSysex (juce::Array<juce::uint8> (files.fileBytes.begin(), 300)));
            EXPECT_EQ (nameOf (first), c.first);
        }
    }

    // Frames come in file order.
    FileMan files;
    ASSERT_TRUE (files.loadBankFile (fixture ("bank_128.syx")));
    DSI_Program last;
    ASSERT_TRUE (last.loadFromSysex (juce::Array<juce::uint8> (files.fileBytes.begin() + 127 * 300, 300)));
    EXPECT_EQ (nameOf (last), "Slot 127");
    EXPECT_EQ (last.data[3], 0x80 + 127);
}

TEST (ChosenFiles, LargerThanAnyRealFileAreRefusedWithAMessage)
{
    TempFolder temp;
    auto big = temp.folder.getChildFile ("huge bank.syx");
    {
        // A valid bank at the front, then enough padding to pass the cap.
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        auto bank = readWholeFile (fixture ("bank_128.syx"));
        out.write (bank.getData(), bank.getSize());
        juce::MemoryBlock padding (1024 * 1024, true);
        for (int i = 0; i < 16; ++i)
            out.write (padding.getData(), padding.getSize());
    }
    ASSERT_GT (big.getSize(), FileMan::maxReadBytes);

    // The message says what is wrong (the size), not that the file is of the
    // wrong kind.
    const auto expected = "\"huge bank.syx\" is too large to load: " + juce::String (big.getSize())
                          + " bytes (the limit is 16,777,216).";
    FileMan files;
    for (auto result : { files.loadBankFile (big), files.loadProgramFile (big), files.readFile (big) })
    {
        EXPECT_FALSE (result);
        EXPECT_EQ (result.message.removeCharacters (","), expected.removeCharacters (","));
        EXPECT_TRUE (result.message.contains ("16,777,216"));
        EXPECT_TRUE (files.fileBytes.isEmpty());
    }

    // Exactly at the cap is still read.
    ASSERT_TRUE (big.replaceWithData (juce::MemoryBlock ((size_t) FileMan::maxReadBytes, true).getData(), (size_t) FileMan::maxReadBytes));
    const auto atCap = files.readFile (big);
    EXPECT_TRUE (atCap);
    EXPECT_TRUE (atCap.message.isEmpty());
    EXPECT_EQ (files.fileBytes.size(), FileMan::maxReadBytes);
}

//==============================================================================
TEST (FileKinds, TitlesAndWildcards)
{
    const struct { int kind; const char* title; juce::StringArray wildcards; } cases[] =
    {
        { fileLoadProgram,            "Load Single Mopho Program",    { "*.m_p", "*.syx" } },
        { fileLoadBank,               "Load Mopho Program Bank",      { "*.m_b", "*.syx" } },
        { fileLoadLibrary,            "Load Program Library",         { "*.m_l" } },
        { fileLoadData,               "Load Mopho Data",              { ".mph" } },
        { fileLoadPresetBank,         "Load FX Preset Bank",          { "*.fxb" } },
        { fileSaveLibrary,            "Save Mopho Program Library",   { "*.m_l" } },
        { fileSavePresetBank,         "Save FX Preset Bank",          { "*.fxb" } },
        { fileSavePreset,             "Save FX Preset",               { "*.fxp" } },
        { fileCreateCakewalkInstrument, "Create Cakewalk Instrument", { "*.ins" } },
    };

    FileMan files;
    for (const auto& c : cases)
    {
        files.setMode (c.kind);
        EXPECT_EQ (files.dialogTitle, c.title) << c.kind;
        EXPECT_EQ (files.wildcards, c.wildcards) << c.kind;
    }

    // An unknown kind offers no files and keeps the title.
    files.setMode (55);
    EXPECT_EQ (files.dialogTitle, "Create Cakewalk Instrument");
    EXPECT_TRUE (files.wildcards.isEmpty());

    EXPECT_FALSE (FileMan::isSaveKind (fileLoadPreset));
    EXPECT_TRUE (FileMan::isSaveKind (fileSaveProgram));
    EXPECT_TRUE (FileMan::isSaveKind (fileCreateCubasePatchnames));
}

TEST (FileKinds, TheSaveExtensionRule)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::StringArray fxb { "*.fxb" };

    const struct { juce::File chosen; juce::StringArray wildcards; juce::File expected; } cases[] =
    {
        { folder.getChildFile ("bank"),            fxb,             folder.getChildFile ("bank.fxb") },
        { folder.getChildFile ("my bank"),         fxb,             folder.getChildFile ("my bank.fxb") },
        { folder.getChildFile ("my bank.fxb"),     fxb,             folder.getChildFile ("my bank.fxb") },
        { folder.getChildFile ("bank.f"),          fxb,             folder.getChildFile ("bank.f.fxb") },
        { folder.getChildFile ("bank.fx"),         fxb,             folder.getChildFile ("bank.fx") },
        { folder.getChildFile ("bank."),           fxb,             folder.getChildFile ("bank..fxb") },
        { folder.getChildFile ("my.dir/bank"),     fxb,             folder.getChildFile ("my.dir/bank.fxb") },
        { folder.getChildFile ("my.dir/bank.syx"), fxb,             folder.getChildFile ("my.dir/bank.syx") },
        { folder.getChildFile ("lib"),             { "*.m_l" },     folder.getChildFile ("lib.m_l") },
        { folder.getChildFile ("data"),            { ".mph" },      folder.getChildFile ("data.mph") },
        { folder.getChildFile ("plain"),           {},              folder.getChildFile ("plain") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileMan::applyExtensionRule (c.chosen, c.wildcards).getFullPathName(), c.expected.getFullPathName())
            << c.chosen.getFullPathName();
}

//==============================================================================
namespace
{
    juce::Component* openDialog()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        return manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr;
    }
}

TEST (FileDialog, ASaveDialogAppliesTheExtensionRule)
{
    TempSettingsFolder temp;
    juce::Component owner;
    FileMan files;
    files.useNativeDialog = false;

    std::optional<juce::File> chosen;
    files.chooseFile (fileSavePresetBank, &owner, [&] (const juce::File& f) { chosen = f; }, "Mopho Kbd Preset Bank");

    ASSERT_TRUE (pumpUntil ([] { return openDialog() != nullptr; }));
    auto* dialog = openDialog();
    EXPECT_EQ (dialog->getName(), "Save FX Preset Bank");
    auto* browser = findComponent<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), temp.folder);
    browser->setFileName ("my bank");
    dialog->exitModalState (1);

    ASSERT_TRUE (pumpUntil ([&] { return chosen.has_value(); }));
    EXPECT_EQ (*chosen, temp.folder.getChildFile ("my bank.fxb"));
    EXPECT_EQ (files.chosenPath, chosen->getFullPathName());
}

TEST (FileDialog, NoCallbackOnceTheOwnerIsGone)
{
    TempSettingsFolder temp;
    FileMan files;
    files.useNativeDialog = false;

    for (bool ownerGone : { false, true })
    {
        SCOPED_TRACE (ownerGone);
        auto owner = std::make_unique<juce::Component>();
        int calls = 0;
        FileLoadResult loaded { true, {} };
        files.chooseAndLoadBankFile (owner.get(), [&] (FileLoadResult r) { ++calls; loaded = r; });

        ASSERT_TRUE (pumpUntil ([] { return openDialog() != nullptr; }));
        juce::Component::SafePointer<juce::Component> dialog (openDialog());

        // The dialog is a child of its owner, so it may go with it.
        if (ownerGone)
            owner.reset();
        if (dialog != nullptr)
            dialog->exitModalState (0);

        pumpUntil ([&] { return calls > 0; }, ownerGone ? 200 : 2000);
        EXPECT_EQ (calls, ownerGone ? 0 : 1);
        if (! ownerGone)
        {
            EXPECT_FALSE (loaded);   // cancelled
        }
        pumpUntil ([] { return openDialog() == nullptr; });
    }
}

// System file dialogs open without an owner window on Windows, below every
// always-on-top window: the library window steps back while its dialog is open
// and comes forward again however the dialog ends.
TEST (FileDialog, AnAlwaysOnTopWindowIsNotOnTopWhileItsDialogIsOpen)
{
    TempSettingsFolder temp;

    enum class End { chosen, cancelled, replacedThenCancelled, fileManGone, windowGone, notOnTopWindow };

    for (const auto end : { End::chosen, End::cancelled, End::replacedThenCancelled,
                            End::fileManGone, End::windowGone, End::notOnTopWindow })
    {
        SCOPED_TRACE ((int) end);
        const bool onTop = end != End::notOnTopWindow;

        // The window and a page in it that opens the dialog, as the library window's pages do.
        auto window = std::make_unique<juce::Component>();
        window->setAlwaysOnTop (onTop);
        juce::Component page;
        page.setBounds (0, 0, 1000, 528);
        window->addAndMakeVisible (page);

        auto files = std::make_unique<FileMan>();
        files->useNativeDialog = false;
        int calls = 0;
        juce::File chosen;
        const auto choose = [&] (int kind)
        {
            files->chooseFile (kind, &page, [&] (const juce::File& f) { ++calls; chosen = f; }, "bank");
            ASSERT_TRUE (pumpUntil ([] { return openDialog() != nullptr; }));
            EXPECT_FALSE (window->isAlwaysOnTop());
        };

        choose (fileSavePresetBank);

        if (end == End::replacedThenCancelled)
        {
            // A second dialog before the first has let go: still stepped back.
            choose (fileLoadPresetBank);
            pumpFor (50);
            EXPECT_FALSE (window->isAlwaysOnTop());
        }

        if (end == End::fileManGone)
        {
            files.reset();
            pumpFor (50);
        }
        else if (end == End::windowGone)
        {
            // The editor closes: the window goes, then the page's FileMan.
            window.reset();
            files.reset();
            pumpFor (50);
        }
        else
        {
            auto* dialog = openDialog();
            ASSERT_NE (dialog, nullptr);
            dialog->exitModalState (end == End::chosen ? 1 : 0);
            ASSERT_TRUE (pumpUntil ([&] { return calls > 0; }));
            EXPECT_EQ (chosen == temp.folder.getChildFile ("bank.fxb"), end == End::chosen);
        }

        if (window != nullptr)
        {
            EXPECT_EQ (window->isAlwaysOnTop(), onTop);
        }
        EXPECT_EQ (calls, end == End::fileManGone || end == End::windowGone ? 0 : 1);
        files.reset();
        pumpUntil ([] { return openDialog() == nullptr; }, 2000);
    }
}
