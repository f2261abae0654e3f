/*
 * Maps each FileKind to a dialog title and wildcards, shows one open or save dialog at a time (the
 * system FileChooser or an in-window FileDialogPanel), and reads chosen files into program data.
 * chooseFile sets the mode, releases any earlier dialog and wraps the caller's callback in a
 * lambda tied to a launch number, so only the latest dialog's result reaches the caller. The
 * readers load the file through readWholeFile's size limit into fileBytes. The bank reader then
 * gathers program dumps; the program reader takes the first SysEx message into a fresh
 * DSI_Program. The chooseAndLoad functions chain choosing and loading.
 */
#include "core/FileMan.h"

#include "core/SettingsFiles.h"

namespace
{
    struct KindEntry
    {
        int kind;
        const char* title;
        const char* wildcards[2];
    };

    // In entries that list one wildcard, the second slot is left nullptr, and setMode skips it.
    const KindEntry kinds[] =
    {
        {   1, "Load Single Mopho Program",     { "*.m_p", "*.syx" } },
        {   2, "Load Mopho Main Settings",      { "*.m_m", "*.syx" } },
        {   3, "Load Mopho Program Bank",       { "*.m_b", "*.syx" } },
        {   4, "Load Program Library",          { "*.m_l" } },
        {   5, "Load Sequence Templates",       { "*.m_s" } },
        {   6, "Load Mopho Data",               { ".mph" } },
        {   7, "Load Sysex File",               { "*.syx" } },
        {  10, "Load FX Preset Bank",           { "*.fxb" } },
        {  11, "Load FX Preset",                { "*.fxp" } },
        { 101, "Save Mopho Program",            { "*.m_p", "*.syx" } },
        { 102, "Save Mopho Main Settings",      { "*.m_m", "*.syx" } },
        { 103, "Save Mopho Program Bank",       { "*.m_b", "*.syx" } },
        { 104, "Save Mopho Program Library",    { "*.m_l" } },
        { 105, "Save Sequence Templates",       { "*.m_s" } },
        { 106, "Save Mopho Data",               { "*.mph" } },
        { 110, "Save FX Preset Bank",           { "*.fxb" } },
        { 111, "Save FX Preset",                { "*.fxp" } },
        { 200, "Create Cubase Patchname File",  { "*.txt" } },
        { 201, "Create Cakewalk Instrument",    { "*.ins" } },
    };

    // Files shorter than this are refused by both loaders before any parsing, with no message.
    constexpr int smallestFileRead = 10;
    // The extension's length counts the dot. "a.ab" (3) is kept as it is, while "a" and "a.x" get
    // the kind's extension appended.
    constexpr int shortestKeptExtension = 3;
}

//==============================================================================
FileMan::FileMan() = default;

FileMan::~FileMan()
{
    // Destroying the chooser closes its dialog without calling back; the
    // panel leaves its owner.
    chooser.reset();
    panel.reset();
}

void FileMan::releaseDialog()
{
    // A dialog still open (or one whose callback is running right now) is let
    // go on the next message rather than deleted under its own feet.
    if (panel != nullptr)
    {
        // The old panel is hidden and detached at once, so it stops drawing and taking input even
        // though deleting it waits.
        panel->setVisible (false);
        if (auto* parent = panel->getParentComponent())
            parent->removeChildComponent (panel.get());
    }

    if (chooser != nullptr || panel != nullptr)
    {
        // The members are emptied now so a new dialog can be made. The shared pointers captured by
        // the empty lambda are destroyed once the queued message has run and the lambda is freed.
        std::shared_ptr<juce::FileChooser> previousChooser (std::move (chooser));
        std::shared_ptr<FileDialogPanel> previousPanel (std::move (panel));
        juce::MessageManager::callAsync ([previousChooser, previousPanel] {});
    }
}

void FileMan::setMode (int kind)
{
    // Cleared first, so an unknown kind leaves the wildcards empty.
    wildcards.clear();

    for (const auto& entry : kinds)
    {
        if (entry.kind == kind)
        {
            dialogTitle = entry.title;
            for (auto* w : entry.wildcards)
                if (w != nullptr)
                    wildcards.add (w);
            return;
        }
    }
}

juce::File FileMan::applyExtensionRule (const juce::File& chosen, const juce::StringArray& kindWildcards)
{
    // File() (a cancel) and a kind without wildcards pass through unchanged.
    if (chosen == juce::File() || kindWildcards.isEmpty()
         || chosen.getFileExtension().length() >= shortestKeptExtension)
        return chosen;

    // "*.m_p" gives ".m_p", so "patch" becomes "patch.m_p" and "patch.x" becomes "patch.x.m_p", in
    // the same folder.
    const auto extension = kindWildcards[0].trimCharactersAtStart ("*");
    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

void FileMan::chooseFile (int kind, juce::Component* owner,
                          std::function<void (const juce::File&)> onChosen,
                          const juce::String& defaultName)
{
    setMode (kind);

    // Releasing the earlier dialog and raising launches below leave only this dialog able to
    // deliver.
    releaseDialog();

    const bool save = isSaveKind (kind);
    const auto folder = getSettingsFolder();
    const auto start = save && defaultName.isNotEmpty() ? folder.getChildFile (defaultName) : folder;
    // For example, "*.m_p;*.syx" for a single program.
    const auto filters = wildcards.joinIntoString (";");

    const int flags = save ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting)
                           : (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    // Each dialog's number. A newer chooseFile raises launches, so an older deliver sees the
    // mismatch and returns.
    const int launch = ++launches;
    // The flag is kept apart from the SafePointer, which is null both for no owner and for a
    // deleted one; only the second must suppress the callback.
    const bool hasOwner = owner != nullptr;
    juce::Component::SafePointer<juce::Component> safeOwner (owner);
    juce::WeakReference<FileMan> self (this);

    // The wildcards are copied now, since a later setMode may change the member before the dialog
    // closes.
    auto deliver = [self, launch, hasOwner, safeOwner, save, kindWildcards = wildcards,
                    onChosen = std::move (onChosen)] (juce::File file)
    {
        if (self == nullptr || self->launches != launch)
            return;

        // This runs from the closing dialog's own callback, which is why releaseDialog defers the
        // deletion.
        self->releaseDialog();

        if (hasOwner && safeOwner == nullptr)
            return;

        if (file != juce::File())
        {
            // The extension rule applies only to saves, and chosenPath changes only when a file
            // was chosen.
            if (save)
                file = applyExtensionRule (file, kindWildcards);
            self->chosenPath = file.getFullPathName();
        }

        if (onChosen != nullptr)
            onChosen (file);
    };

    // Without a system dialog, JUCE's own browser opens inside the owner as
    // a panel of ours, never in JUCE's modal state (FileDialogPanel.h).
    if (owner != nullptr && ! (useNativeDialog && juce::FileChooser::isPlatformDialogAvailable()))
    {
        panel = std::make_unique<FileDialogPanel> (dialogTitle, start, filters, flags);
        panel->onClosed = std::move (deliver);
        panel->setBounds (owner->getLocalBounds());
        // Keeps the panel above the editor's other children; the panel's focusGained passes the
        // focus on to its name box.
        panel->setAlwaysOnTop (true);
        owner->addAndMakeVisible (*panel);

        if (panel->isShowing())
            panel->grabKeyboardFocus();
        return;
    }

    // The owner is the dialog's parent: a system dialog is then modal to the
    // plug-in's window.
    chooser = std::make_unique<juce::FileChooser> (dialogTitle, start, filters, useNativeDialog, false, owner);
    // getResult is File() when the chooser was cancelled, which deliver passes on as a cancel.
    chooser->launchAsync (flags, [deliver = std::move (deliver)] (const juce::FileChooser& fc) { deliver (fc.getResult()); });
}

//==============================================================================
FileLoadResult FileMan::readFile (const juce::File& file)
{
    // Emptied first, so a failed read leaves fileBytes empty.
    fileBytes.clearQuick();

    juce::MemoryBlock block;
    auto result = readWholeFile (file, maxReadBytes, block);

    fileBytes.addArray (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
    return result;
}

FileLoadResult FileMan::readWholeFile (const juce::File& file, juce::int64 limitBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (file == juce::File() || ! file.existsAsFile())
        return {};

    // The size is checked before reading and again while reading, so a file
    // that grows meanwhile is refused all the same.
    const auto size = file.getSize();
    if (size > limitBytes)
        return { false, tooLargeMessage (file, size, limitBytes) };

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // At most limit + 1 bytes are read: getting that many proves the file grew past the limit
    // without reading the rest of it.
    in.readIntoMemoryBlock (bytes, (ssize_t) limitBytes + 1);

    if ((juce::int64) bytes.getSize() > limitBytes)
    {
        bytes.reset();
        // The reported size is at least limit + 1, so the message never shows a size within the
        // limit.
        return { false, tooLargeMessage (file, juce::jmax (file.getSize(), limitBytes + 1), limitBytes) };
    }

    // An empty file is not loaded and brings no message.
    return { bytes.getSize() > 0, {} };
}

juce::String FileMan::tooLargeMessage (const juce::File& file, juce::int64 sizeBytes, juce::int64 limitBytes)
{
    // Whole bytes, grouped in thousands: one byte over the limit must not read
    // as the limit itself.
    const auto grouped = [] (juce::int64 n)
    {
        auto digits = juce::String (n);
        // Commas are inserted from the right: 16777216 has 8 digits, so i = 5 gives "16777,216"
        // and i = 2 gives "16,777,216"; three digits or fewer are left alone.
        for (int i = digits.length() - 3; i > 0; i -= 3)
            digits = digits.substring (0, i) + "," + digits.substring (i);
        return digits;
    };

    return "\"" + file.getFileName() + "\" is too large to load: " + grouped (sizeBytes)
           + " bytes (the limit is " + grouped (limitBytes) + ").";
}

juce::Array<juce::uint8> FileMan::extractSysex (const juce::Array<juce::uint8>& block)
{
    const int start = block.indexOf ((juce::uint8) 0xf0);
    if (start < 0)
        return {};

    for (int end = start + 1; end < block.size(); ++end)
        if (block.getUnchecked (end) == 0xf7)
            return juce::Array<juce::uint8> (block.begin() + start, end - start + 1);

    return {};
}

FileLoadResult FileMan::loadBankFile (const juce::File& file)
{
    // Replaced before reading, so after any failure `program` is a new default program rather than
    // the previous one.
    program = std::make_unique<DSI_Program>();

    auto read = readFile (file);
    // Only the too-large case carries a message; short or unread files fail silently.
    if (! read.message.isEmpty() || fileBytes.size() < smallestFileRead)
        return { false, read.message };

    if (program->collectProgramDumps (fileBytes) <= 0)
        return {};

    // fileBytes is replaced by the gathered frames, back to back.
    fileBytes = program->data;
    return { true, {} };
}

FileLoadResult FileMan::loadProgramFile (const juce::File& file)
{
    auto read = readFile (file);
    if (! read.message.isEmpty() || fileBytes.size() < smallestFileRead)
        return { false, read.message };

    const auto message = extractSysex (fileBytes);
    if (message.isEmpty())
        return {};

    // Appended, not assigned: chooseAndLoadProgramFile clears sysexBytes when its dialog opens,
    // but direct calls keep adding to it.
    sysexBytes.addArray (message);
    // Unlike loadBankFile, a read failure or a file with no message keeps the previous program.
    program = std::make_unique<DSI_Program>();
    // Succeeds only for the three lengths loadFromSysex accepts.
    return { program->loadFromSysex (message), {} };
}

void FileMan::chooseAndLoadBankFile (juce::Component* owner, std::function<void (FileLoadResult)> onLoaded)
{
    chooseFile (fileLoadBank, owner, [this, onLoaded = std::move (onLoaded)] (const juce::File& file)
    {
        // A cancel gives a result that is not loaded and has no message. deliver has already
        // checked that this FileMan still exists.
        const auto result = file != juce::File() ? loadBankFile (file) : FileLoadResult {};
        if (onLoaded != nullptr)
            onLoaded (result);
    });
}

void FileMan::chooseAndLoadProgramFile (juce::Component* owner, std::function<void (FileLoadResult)> onLoaded)
{
    // Cleared when the dialog opens, so a cancel also leaves sysexBytes empty.
    sysexBytes.clearQuick();

    chooseFile (fileLoadProgram, owner, [this, onLoaded = std::move (onLoaded)] (const juce::File& file)
    {
        const auto result = file != juce::File() ? loadProgramFile (file) : FileLoadResult {};
        if (onLoaded != nullptr)
            onLoaded (result);
    });
}
