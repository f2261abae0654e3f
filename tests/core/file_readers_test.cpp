/*
 * Tests FileMan's file handling: reading program and bank SysEx files, the size cap on any read,
 * the title and wildcards of each file kind, the extension rule for saved names, and the in-window
 * browser panel used in place of a system file dialog. Readers are checked against fixture files
 * and against small files written to a scratch folder. Dialog tests set useNativeDialog to false,
 * so the panel is built inside an owner component and driven through accept, cancel and
 * answerReplace. Most cases get a fresh FileMan, since a load appends to sysexBytes.
 */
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
        // Resolves a fixture by name under the folder that the TARSIVO_FIXTURES_DIR macro names.
        return juce::File (TARSIVO_FIXTURES_DIR).getChildFile (name);
    }

    juce::String nameOf (DSI_Program& program)
    {
        // Trailing spaces are trimmed, so any padding after a program's name does not enter the
        // comparison.
        return program.getName().trimEnd();
    }

    // A scratch folder, removed at the end.
    struct TempFolder
    {
        // createTempFile only picks an unused path. The constructor makes it a directory, and the
        // destructor removes it with everything written inside.
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }

        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            auto f = folder.getChildFile (name);
            f.replaceWithData (bytes.getData(), bytes.getSize());
            // With zero bytes, replaceWithData leaves no file behind, so create() is what makes
            // the empty case exist. For other data the file is already there and create() leaves
            // it as written.
            f.create();
            return f;
        }

        juce::File folder = juce::File::createTempFile ("tarsivo-files");
    };

    juce::MemoryBlock block (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock b;
        // Each int adds a single byte to the block. Every value used in these tests fits in one
        // byte.
        for (int v : bytes)
            b.append (&v, 1);
        return b;
    }
}

//==============================================================================
TEST (ProgramFile, ReadersOfTheFixtures)
{
    // Each fixture, whether loadProgramFile succeeds on it, and the name of the program it keeps.
    // The comments say which dump wins when a file has several.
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
        // The result converts to bool for success and carries a message. None of these fixtures
        // should produce one.
        EXPECT_EQ ((bool) result, c.loads);
        EXPECT_TRUE (result.message.isEmpty());
        // program must be set after each load here, so the name check can dereference it.
        ASSERT_NE (files.program, nullptr);
        EXPECT_EQ (nameOf (*files.program), c.name);
    }

    // The first message is kept as it was in the file, dumps appended in turn.
    FileMan files;
    ASSERT_TRUE (files.loadProgramFile (fixture ("two_dumps.syx")));
    // One program dump is 298 bytes, including its 0xf0 start and 0xf7 end.
    EXPECT_EQ (files.sysexBytes.size(), 298);
    EXPECT_EQ (files.sysexBytes.getFirst(), 0xf0);
    EXPECT_EQ (files.sysexBytes.getLast(), 0xf7);
    EXPECT_EQ (files.program->data[3], 0xa0);   // a high bit through the 7-bit form
    ASSERT_TRUE (files.loadProgramFile (fixture ("edit_buffer_only.syx")));
    // The same FileMan loading a second file appends its message instead of replacing the first:
    // 298 + 298 = 596 bytes.
    EXPECT_EQ (files.sysexBytes.size(), 2 * 298);
}

TEST (ProgramFile, EdgeFiles)
{
    TempFolder temp;
    // A zero-filled 256-byte record, framed by 0xf0 at byte 0 and 0xf7 at byte 255, is accepted.
    // The whole 9- and 11-byte messages below are refused, so the size decides, not only the
    // framing.
    juce::MemoryBlock record (256, true);
    static_cast<juce::uint8*> (record.getData())[0] = 0xf0;
    static_cast<juce::uint8*> (record.getData())[255] = 0xf7;

    // Every refusal here is silent. The loop expects an empty message whether the file is short,
    // unframed, empty, missing, a folder or an empty File.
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
    // Each input and the bytes extractSysex should return: from the first 0xf0 through the first
    // 0xf7 after it. A stray 0xf7 before the start is skipped, and a start with no end, or an end
    // with no start, yields nothing.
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
        // extractSysex is static, so no FileMan is needed. Its bytes are widened to int to compare
        // with the table.
        for (auto b : FileMan::extractSysex (in))
            out.push_back (b);
        EXPECT_EQ (out, c.out);
    }
}

//==============================================================================
TEST (BankFile, ReadersOfTheFixtures)
{
    // frames is the number of 300-byte dumps loadBankFile should keep. Zero means the file is
    // refused, and first is then unused.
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
        // Even a refused file leaves program set, with dumpCount 0, so this check runs in every
        // case.
        ASSERT_NE (files.program, nullptr);
        EXPECT_EQ (files.program->dumpCount, c.frames);

        if (c.frames > 0)
        {
            // fileBytes holds the kept frames back to back, 300 bytes each, so 128 frames make
            // 38,400 bytes. program->data holds the same bytes.
            EXPECT_EQ (files.fileBytes.size(), 300 * c.frames);
            EXPECT_EQ (files.fileBytes, files.program->data);

            DSI_Program first;
            // The first 300 bytes must load on their own as one dump carrying the expected name.
            ASSERT_TRUE (first.loadFromSysex (juce::Array<juce::uint8> (files.fileBytes.begin(), 300)));
            EXPECT_EQ (nameOf (first), c.first);
        }
    }

    // Frames come in file order.
    FileMan files;
    ASSERT_TRUE (files.loadBankFile (fixture ("bank_128.syx")));
    DSI_Program last;
    // Frame 127 starts 127 * 300 = 38,100 bytes into fileBytes.
    ASSERT_TRUE (last.loadFromSysex (juce::Array<juce::uint8> (files.fileBytes.begin() + 127 * 300, 300)));
    EXPECT_EQ (nameOf (last), "Slot 127");
    // In this fixture the last slot's byte 3 is 0x80 + 127 = 0xff, a value with its high bit set.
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
        // Sixteen zeroed 1 MiB blocks add 16,777,216 bytes after the bank. The assertion below
        // confirms the total passes maxReadBytes.
        for (int i = 0; i < 16; ++i)
            out.write (padding.getData(), padding.getSize());
    }
    ASSERT_GT (big.getSize(), FileMan::maxReadBytes);

    // The message says what is wrong (the size), not that the file is of the
    // wrong kind.
    const auto expected = "\"huge bank.syx\" is too large to load: " + juce::String (big.getSize())
                          + " bytes (the limit is 16,777,216).";
    FileMan files;
    // All three readers refuse with the same message. The braced list calls them left to right
    // before the loop looks at any result.
    for (auto result : { files.loadBankFile (big), files.loadProgramFile (big), files.readFile (big) })
    {
        EXPECT_FALSE (result);
        // Commas are removed from both sides, so the check does not depend on digit grouping of
        // the file size. The next check still requires the limit itself to be grouped.
        EXPECT_EQ (result.message.removeCharacters (","), expected.removeCharacters (","));
        EXPECT_TRUE (result.message.contains ("16,777,216"));
        // A refused read leaves fileBytes empty, not holding part of the file.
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
    // Each kind's dialog title and the wildcards setMode publishes for it. The data kind's ".mph"
    // has no leading star.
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
        // setMode sets dialogTitle and wildcards on the same FileMan, so each case overwrites the
        // one before.
        files.setMode (c.kind);
        EXPECT_EQ (files.dialogTitle, c.title) << c.kind;
        EXPECT_EQ (files.wildcards, c.wildcards) << c.kind;
    }

    // An unknown kind offers no files and keeps the title.
    files.setMode (55);
    EXPECT_EQ (files.dialogTitle, "Create Cakewalk Instrument");
    EXPECT_TRUE (files.wildcards.isEmpty());

    // isSaveKind is static and needs no mode: loading a preset is not a save, while saving a
    // program and creating Cubase patch names are.
    EXPECT_FALSE (FileMan::isSaveKind (fileLoadPreset));
    EXPECT_TRUE (FileMan::isSaveKind (fileSaveProgram));
    EXPECT_TRUE (FileMan::isSaveKind (fileCreateCubasePatchnames));
}

TEST (FileKinds, TheSaveExtensionRule)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const juce::StringArray fxb { "*.fxb" };

    // Each case gives the chosen file, the dialog's wildcards and the file expected back. A name
    // with no extension, a one-letter one ("bank.f") or a bare trailing dot gets the wildcard's
    // extension appended. "bank.fx" and "bank.syx" are kept as typed, a dot in a folder name does
    // not count, and with no wildcards the name is left alone.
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
// Where the system has no file dialog (Linux without zenity or kdialog),
// JUCE's own browser opens as a panel inside the owner, never modal: a host
// may close the editor under it (JUCE's VST2 wrapper keeps an editor with a
// modal component alive past the host's window).
namespace
{
    int modalComponents()
    {
        // Counts JUCE's modal components, so the dialog tests can check that the browser panel
        // never joins the modal stack.
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }
}

TEST (FileDialog, ASaveDialogAppliesTheExtensionRule)
{
    // TempSettingsFolder supplies the folder the browser opens in, checked below as the browser's
    // root.
    TempSettingsFolder temp;
    juce::Component owner;
    owner.setBounds (0, 0, 1000, 528);
    FileMan files;
    files.useNativeDialog = false;

    std::optional<juce::File> chosen;
    // The last argument is the offered name. The name typed below replaces it.
    files.chooseFile (fileSavePresetBank, &owner, [&] (const juce::File& f) { chosen = f; }, "Mopho Kbd Preset Bank");

    auto* panel = files.getOpenPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), &owner);
    EXPECT_EQ (panel->getBounds(), owner.getLocalBounds());
    // The panel covers the whole owner and centres a 600 by 500 box in it: (1000 - 600) / 2 = 200
    // across and (528 - 500) / 2 = 14 down.
    EXPECT_EQ (panel->getBoxArea(), juce::Rectangle<int> (200, 14, 600, 500));
    EXPECT_EQ (modalComponents(), 0);
    EXPECT_EQ (panel->getName(), "Save FX Preset Bank");
    EXPECT_EQ (panel->getBrowser().getRoot(), temp.folder);

    panel->getBrowser().setFileName ("my bank");
    // Accept applies the extension rule to the typed "my bank". No such file exists yet, so no
    // replace question comes first.
    panel->accept();

    ASSERT_TRUE (chosen.has_value());
    EXPECT_EQ (*chosen, temp.folder.getChildFile ("my bank.fxb"));
    // Answering records the path in chosenPath, takes the panel off the owner and clears
    // getOpenPanel.
    EXPECT_EQ (files.chosenPath, chosen->getFullPathName());
    EXPECT_EQ (files.getOpenPanel(), nullptr);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    // Messages posted while the panel closed are delivered while owner and files are still alive.
    dispatchQueuedMessages();
}

// OK, the question before replacing a file, Cancel, and the keys of the
// browser's name box, as the user meets them.
TEST (FileDialog, TheBrowserPanelAnswersOnceAndAsksBeforeReplacing)
{
    TempSettingsFolder temp;
    temp.folder.getChildFile ("old.m_l").replaceWithText ("x");

    // Each step is one way of finishing the first dialog.
    enum class Step { ok, replace, keepThenCancel, cancel, okWithoutAFile, returnInTheNameBox, secondDialog };
    struct Case
    {
        const char* name;
        int kind;
        const char* typed;
        Step step;
        int calls;              // answers of the first dialog
        const char* chosen;     // its answer; nullptr: File()
    };

    // "old.m_l" exists in the settings folder, so typing it in a save dialog brings the replace
    // question, and "new" does not. In a load dialog, a missing name gets no answer and leaves the
    // panel open.
    const Case cases[] =
    {
        { "save under a new name",            fileSaveLibrary, "new",     Step::ok,                 1, "new.m_l" },
        { "replace an existing file",         fileSaveLibrary, "old.m_l", Step::replace,            1, "old.m_l" },
        { "keep it, then cancel",             fileSaveLibrary, "old.m_l", Step::keepThenCancel,     1, nullptr },
        { "cancel",                           fileSaveLibrary, "new",     Step::cancel,             1, nullptr },
        { "open a file that is not there",    fileLoadLibrary, "none.m_l", Step::okWithoutAFile,    0, nullptr },
        { "Return in the name box",           fileLoadLibrary, "old.m_l", Step::returnInTheNameBox, 1, "old.m_l" },
        { "a second dialog replaces it",      fileSaveLibrary, "new",     Step::secondDialog,       0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component owner;
        owner.setBounds (0, 0, 1191, 700);
        FileMan files;
        files.useNativeDialog = false;

        int calls = 0;
        juce::File chosen;
        files.chooseFile (c.kind, &owner, [&] (const juce::File& f) { ++calls; chosen = f; }, "Untitled");
        // A SafePointer is used because the panel may be deleted once it answers. After that it
        // reads as null, and the repeated accept below is skipped.
        juce::Component::SafePointer<FileDialogPanel> panel (files.getOpenPanel());
        ASSERT_NE (panel, nullptr);
        panel->getBrowser().setFileName (c.typed);

        switch (c.step)
        {
            case Step::ok:
            case Step::okWithoutAFile:
                panel->accept();
                break;

            case Step::replace:
            case Step::keepThenCancel:
                panel->accept();
                EXPECT_TRUE (panel->isAskingToReplace());
                EXPECT_EQ (calls, 0);
                // true answers with the existing file. false only drops the question and leaves
                // the panel open, and Cancel then answers with File().
                panel->answerReplace (c.step == Step::replace);
                if (c.step == Step::keepThenCancel)
                {
                    EXPECT_FALSE (panel->isAskingToReplace());
                    EXPECT_EQ (calls, 0);
                    panel->cancel();
                }
                break;

            case Step::cancel:
                panel->cancel();
                break;

            case Step::returnInTheNameBox:
                // Return in the browser's name box acts like OK on a file that exists.
                if (auto* box = findComponent<juce::TextEditor> (panel->getBrowser()))
                    box->onReturnKey();
                break;

            case Step::secondDialog:
                // A second dialog on the same FileMan detaches the first panel and becomes the
                // open one. The first callback is never called, and getOpenPanel stays set because
                // the second dialog is still open.
                files.chooseFile (fileLoadLibrary, &owner, [] (const juce::File&) {});
                EXPECT_NE (files.getOpenPanel(), panel.getComponent());
                EXPECT_EQ (panel->getParentComponent(), nullptr);
                panel->accept();      // the old panel, no longer shown, answers nobody
                break;
        }

        // Answered once: a second press changes nothing.
        if (panel != nullptr)
            panel->accept();

        EXPECT_EQ (calls, c.calls);
        EXPECT_EQ (chosen, c.chosen != nullptr ? temp.folder.getChildFile (c.chosen) : juce::File());
        // The open panel is cleared exactly when the first dialog answered. In the missing-file
        // and second-dialog cases a panel is still open.
        EXPECT_EQ (files.getOpenPanel() == nullptr, c.calls == 1);
        EXPECT_EQ (modalComponents(), 0);
        dispatchQueuedMessages();
    }
}

TEST (FileDialog, NoCallbackOnceTheOwnerIsGone)
{
    TempSettingsFolder temp;
    FileMan files;
    files.useNativeDialog = false;

    // Both passes share one FileMan. The first pass's cancel closes its panel before the second
    // opens another.
    for (bool ownerGone : { false, true })
    {
        SCOPED_TRACE (ownerGone);
        auto owner = std::make_unique<juce::Component>();
        int calls = 0;
        // Starting from success lets the cancelled pass show that the callback replaced it with a
        // failed result.
        FileLoadResult loaded { true, {} };
        files.chooseAndLoadBankFile (owner.get(), [&] (FileLoadResult r) { ++calls; loaded = r; });

        auto* panel = files.getOpenPanel();
        ASSERT_NE (panel, nullptr);

        // The panel leaves with its owner but stays the FileMan's.
        if (ownerGone)
        {
            owner.reset();
            EXPECT_EQ (panel->getParentComponent(), nullptr);
        }

        panel->cancel();
        // The count is checked after dispatching queued messages, so a callback sent through the
        // queue is counted too.
        dispatchQueuedMessages();
        EXPECT_EQ (calls, ownerGone ? 0 : 1);
        if (! ownerGone)
        {
            EXPECT_FALSE (loaded);   // cancelled
        }
    }
}

// The owner's window is the editor's: the FileMan of a page goes with the
// page, the panel with the FileMan, in either order.
TEST (FileDialog, TheOwnerAndTheFileManGoInEitherOrder)
{
    TempSettingsFolder temp;

    for (bool ownerFirst : { false, true })
    {
        SCOPED_TRACE (ownerFirst);
        auto owner = std::make_unique<juce::Component>();
        // Owner and FileMan are both on the heap, so either can be destroyed first.
        auto files = std::make_unique<FileMan>();
        files->useNativeDialog = false;
        int calls = 0;
        files->chooseFile (fileLoadPreset, owner.get(), [&] (const juce::File&) { ++calls; });
        ASSERT_NE (files->getOpenPanel(), nullptr);

        if (ownerFirst)
            owner.reset();
        files.reset();
        // Whichever goes first, destroying the FileMan leaves no panel as a child of a surviving
        // owner.
        EXPECT_TRUE (owner == nullptr || owner->getNumChildComponents() == 0);
        owner.reset();
        dispatchQueuedMessages();
        EXPECT_EQ (calls, 0);
    }
}

// Where the panel opens in a window, a name typed at once goes into its
// "file:" box, replacing the name offered there: the box has the focus and
// its whole text is selected, in an open dialog too. Escape in the box
// cancels, and the box has the focus again once the question before
// replacing a file is answered with Cancel.
TEST (FileDialogOnScreen, TheNameBoxTakesTheFocusWithItsTextSelected)
{
    // Focus and key handling need a window on screen, so without a display the test is skipped.
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    TempSettingsFolder temp;
    temp.folder.getChildFile ("old.m_l").replaceWithText ("x");

    const struct { const char* what; int kind; const char* offered; } cases[] = {
        { "save", fileSaveLibrary, "Untitled" },
        { "open", fileLoadLibrary, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component window;
        window.setBounds (20, 20, 1000, 600);
        ASSERT_TRUE (showFocusedOnDesktop (window));

        FileMan files;
        files.useNativeDialog = false;
        std::optional<juce::File> chosen;
        files.chooseFile (c.kind, &window, [&] (const juce::File& f) { chosen = f; }, c.offered);

        auto* panel = files.getOpenPanel();
        ASSERT_NE (panel, nullptr);
        auto* box = findComponent<juce::TextEditor> (panel->getBrowser());
        ASSERT_NE (box, nullptr);
        // The name box has the focus at once with all its text selected, so typing replaces the
        // offered name. The open dialog offers an empty one.
        EXPECT_TRUE (box->hasKeyboardFocus (false));
        EXPECT_EQ (box->getText(), c.offered);
        EXPECT_EQ (box->getHighlightedRegion(), juce::Range<int> (0, box->getTotalNumChars()));

        box->setText ("old.m_l");
        // "old.m_l" exists: the save dialog asks before replacing it, while the open dialog
        // answers at once with it.
        panel->accept();

        if (panel->isAskingToReplace())
        {
            // Answering Cancel to the question keeps the panel open and gives the name box the
            // focus again.
            panel->answerReplace (false);
            EXPECT_TRUE (box->hasKeyboardFocus (false));
            EXPECT_FALSE (chosen.has_value());
        }
        else
        {
            EXPECT_EQ (chosen, temp.folder.getChildFile ("old.m_l"));
            chosen.reset();
            // The open dialog has closed, so a fresh one is opened to test Escape in its name box.
            files.chooseFile (c.kind, &window, [&] (const juce::File& f) { chosen = f; }, c.offered);
            box = findComponent<juce::TextEditor> (files.getOpenPanel()->getBrowser());
            ASSERT_NE (box, nullptr);
        }

        // Escape in the name box cancels the dialog, which answers with an empty File.
        box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpUntil ([&] { return chosen.has_value(); }, 5000));   // the box tells of Escape a turn later
        EXPECT_EQ (*chosen, juce::File());
        // The window leaves the desktop before it is destroyed at the end of the pass.
        window.removeFromDesktop();
        dispatchQueuedMessages();
    }
}
