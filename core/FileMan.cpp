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

    constexpr int smallestFileRead = 10;
    constexpr int shortestKeptExtension = 3;

    // Windows shows the system's file dialogs without an owner window (JUCE
    // opens them from another thread), and such a window stays below every
    // always-on-top window: the dialog of the library window would open behind
    // it while JUCE refuses every click in the plug-in, which then looks
    // frozen. So that window is not always-on-top while a dialog is open. The
    // pauses are counted on the window, since a new dialog may open before
    // the one it replaces has let go.
    const juce::Identifier onTopPausesProperty ("fileDialogOnTopPauses");
    const juce::Identifier wasOnTopProperty ("fileDialogWasOnTop");

    void pauseAlwaysOnTop (juce::Component& window)
    {
        auto& properties = window.getProperties();
        const int pauses = properties.getWithDefault (onTopPausesProperty, 0);

        if (pauses == 0)
        {
            properties.set (wasOnTopProperty, window.isAlwaysOnTop());
            window.setAlwaysOnTop (false);
        }

        properties.set (onTopPausesProperty, pauses + 1);
    }

    void resumeAlwaysOnTop (juce::Component& window)
    {
        auto& properties = window.getProperties();
        const int pauses = properties.getWithDefault (onTopPausesProperty, 0);
        if (pauses <= 0)
            return;

        properties.set (onTopPausesProperty, pauses - 1);
        if (pauses == 1 && (bool) properties.getWithDefault (wasOnTopProperty, false))
            window.setAlwaysOnTop (true);
    }
}

//==============================================================================
FileMan::FileMan() = default;

FileMan::~FileMan()
{
    // Destroying the chooser closes its dialog without calling back.
    chooser.reset();

    // This FileMan may belong to a page of the very window that is being
    // deleted: the window is lifted again on the next message, if it is still there.
    if (loweredWindow != nullptr)
        juce::MessageManager::callAsync ([window = loweredWindow]
        {
            if (auto* w = window.getComponent())
                resumeAlwaysOnTop (*w);
        });
}

void FileMan::endOnTopPause()
{
    if (auto* window = loweredWindow.getComponent())
        resumeAlwaysOnTop (*window);
    loweredWindow = nullptr;
}

void FileMan::setMode (int kind)
{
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
    if (chosen == juce::File() || kindWildcards.isEmpty()
         || chosen.getFileExtension().length() >= shortestKeptExtension)
        return chosen;

    const auto extension = kindWildcards[0].trimCharactersAtStart ("*");
    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

void FileMan::chooseFile (int kind, juce::Component* owner,
                          std::function<void (const juce::File&)> onChosen,
                          const juce::String& defaultName)
{
    setMode (kind);

    // A dialog still open (or one whose callback is running right now) is let
    // go on the next message rather than deleted under its own feet.
    if (chooser != nullptr)
    {
        std::shared_ptr<juce::FileChooser> previous (std::move (chooser));
        juce::MessageManager::callAsync ([previous] {});
    }

    const bool save = isSaveKind (kind);
    const auto folder = getSettingsFolder();
    const auto start = save && defaultName.isNotEmpty() ? folder.getChildFile (defaultName) : folder;

    // The owner is the dialog's parent: a system dialog is then modal to the
    // plug-in's window, and JUCE's own dialog opens inside it.
    chooser = std::make_unique<juce::FileChooser> (dialogTitle, start, wildcards.joinIntoString (";"),
                                                   useNativeDialog, false, owner);

    const int flags = save ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting)
                           : (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    // The new dialog's pause begins before the previous one's ends, so the
    // window does not flick back on top in between.
    auto* window = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    if (window != nullptr)
        pauseAlwaysOnTop (*window);
    endOnTopPause();
    loweredWindow = window;

    const int launch = ++launches;
    const bool hasOwner = owner != nullptr;
    juce::Component::SafePointer<juce::Component> safeOwner (owner);
    juce::WeakReference<FileMan> self (this);

    chooser->launchAsync (flags, [self, launch, hasOwner, safeOwner, save, kindWildcards = wildcards,
                                  onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
    {
        if (self == nullptr || self->launches != launch)
            return;

        self->endOnTopPause();

        if (hasOwner && safeOwner == nullptr)
            return;

        auto file = fc.getResult();

        if (file != juce::File())
        {
            if (save)
                file = applyExtensionRule (file, kindWildcards);
            self->chosenPath = file.getFullPathName();
        }

        if (onChosen != nullptr)
            onChosen (file);
    });
}

//==============================================================================
FileLoadResult FileMan::readFile (const juce::File& file)
{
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

    in.readIntoMemoryBlock (bytes, (ssize_t) limitBytes + 1);

    if ((juce::int64) bytes.getSize() > limitBytes)
    {
        bytes.reset();
        return { false, tooLargeMessage (file, juce::jmax (file.getSize(), limitBytes + 1), limitBytes) };
    }

    return { bytes.getSize() > 0, {} };
}

juce::String FileMan::tooLargeMessage (const juce::File& file, juce::int64 sizeBytes, juce::int64 limitBytes)
{
    // Whole bytes, grouped in thousands: one byte over the limit must not read
    // as the limit itself.
    const auto grouped = [] (juce::int64 n)
    {
        auto digits = juce::String (n);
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
    program = std::make_unique<DSI_Program>();

    auto read = readFile (file);
    if (! read.message.isEmpty() || fileBytes.size() < smallestFileRead)
        return { false, read.message };

    if (program->collectProgramDumps (fileBytes) <= 0)
        return {};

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

    sysexBytes.addArray (message);
    program = std::make_unique<DSI_Program>();
    return { program->loadFromSysex (message), {} };
}

void FileMan::chooseAndLoadBankFile (juce::Component* owner, std::function<void (FileLoadResult)> onLoaded)
{
    chooseFile (fileLoadBank, owner, [this, onLoaded = std::move (onLoaded)] (const juce::File& file)
    {
        const auto result = file != juce::File() ? loadBankFile (file) : FileLoadResult {};
        if (onLoaded != nullptr)
            onLoaded (result);
    });
}

void FileMan::chooseAndLoadProgramFile (juce::Component* owner, std::function<void (FileLoadResult)> onLoaded)
{
    sysexBytes.clearQuick();

    chooseFile (fileLoadProgram, owner, [this, onLoaded = std::move (onLoaded)] (const juce::File& file)
    {
        const auto result = file != juce::File() ? loadProgramFile (file) : FileLoadResult {};
        if (onLoaded != nullptr)
            onLoaded (result);
    });
}
