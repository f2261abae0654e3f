// A small plug-in host for tests that need a real window: it loads the built
// VST3 module or VST2 library, keeps the editor open in a desktop window while
// a thread processes audio, and runs a script of user steps against it. Clicks
// and typing go through xdotool, so they reach the plug-in the way a user's do
// (X input focus, window stacking); checks read the screen's pixels from the X
// server, so whatever covers the editor (a menu, another panel) is what they
// see. One line per step, non-zero exit on any failure; a process that dies on
// the way (an X error, a crash) fails the test by its exit code. A second
// instance of the plug-in can join the first in the same process, each editor
// in a window of its own, as in a host with two tracks of it.
//
//   editor_session --format VST3|VST --file <plug-in> --script <file> --out <folder>
//
// Script lines (coordinates in the pixels of the editor the steps address,
// instance 0's until a 'use' step, and may lie outside it; '#' starts a
// comment):
//   click X Y | rclick X Y        press and release a mouse button there
//   open-menu X Y PX PY RRGGBB    one click there opens a menu that shows
//                                 that colour at PX PY and stays open
//   menu-first-click N X Y PX PY RRGGBB
//                                 N times: one click there opens the menu
//                                 (that colour at PX PY, staying), a second
//                                 click on the button closes it
//   pick X Y                      click a menu item of a menu already seen
//   move X Y                      move the mouse there
//   type TEXT                     type the rest of the line
//   key KEYSYM...                 press and release keys (xdotool names)
//   wait-pixel X Y RRGGBB         until the screen shows that colour there
//   wait-no-pixel X Y RRGGBB      until it shows another colour there
//   key-until KEYSYM X Y W H RRGGBB  press the key again until the colour
//                                 shows somewhere in that area
//   wait-file MINBYTES PATH       until the file exists with at least that size
//   files FOLDER/WILDCARD NAME... the files of that folder that match are
//                                 exactly those named (none when no NAME);
//                                 checked at once, so after a wait that shows
//                                 the steps before it were handled
//   wait-file-holds WORD PATH     until the file holds that word's bytes
//   make-file BYTES PATH          a file of zero bytes of that size
//   shot NAME [X Y W H]           writes NAME.png of the editor's screen area
//                                 (or of that area, which may reach past it)
//   probe X Y                     prints the colour there (for exploring)
//   settle MS                     keeps the loop running (for exploring; checks wait instead)
//   close-editor                  the host closes the editor as hosts do
//   open-editor                   the host opens the editor again, in a new window
//   delete-instance               the host deletes the plug-in instance
//   host-takes-focus              the host takes the X focus for its own
//                                 window, as it does answering the window
//                                 manager's WM_TAKE_FOCUS after a click
//   focus-root                    the X focus goes to the root window, as a
//                                 window manager puts it when the focused
//                                 window goes (one that does not move it on)
//   add-instance X Y              another instance of the plug-in, its editor
//                                 in a window of its own at that point of the
//                                 screen; the steps after it address it
//   use N                         the steps after it address instance N (0 is
//                                 the first)
// PATH may start with ~/ for the home folder. Every wait gives up after 15 s.

#include <juce_audio_processors/juce_audio_processors.h>

#include "EditorHostWindow.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace
{
    constexpr int waitLimitMs = 15000;

    // Two copies of JUCE share this process and each swaps the X error handler
    // in and out as it starts and stops, so which one is in force at a given
    // moment depends on their order. This one is kept in force instead: an X
    // error ends the process as Xlib's own handler (and a GTK host's) does,
    // except the BadAtom of a property named by atom 0, which JUCE may send
    // while it creates a window and which every JUCE handler ignores.
    int xErrorHandler (Display* display, XErrorEvent* event)
    {
        if (event->error_code == BadAtom && event->resourceid == 0)
        {
            static bool told = false;

            if (! std::exchange (told, true))
                std::cout << "INFO ignored BadAtom 0 of request " << (int) event->request_code << std::endl;

            return 0;
        }

        char text[256] = {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        std::cout << "FAIL X error: " << text << ", request " << (int) event->request_code
                  << ", resource 0x" << juce::String::toHexString ((juce::int64) event->resourceid) << std::endl;
        std::_Exit (3);
    }

    void runMessages (int ms)
    {
        editorhost::runMessages (ms, [] { XSetErrorHandler (xErrorHandler); });
    }

    // Keeps the message loop running until the condition holds or the limit
    // passes; the limit only bounds a failing wait.
    bool runMessagesUntil (const std::function<bool()>& condition, int limitMs = waitLimitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        for (;;)
        {
            if (condition())
                return true;

            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            runMessages (20);
        }
    }

    // Runs xdotool while the message loop keeps going, so the plug-in can
    // answer the events it sends.
    bool xdotool (const juce::StringArray& args)
    {
        juce::StringArray command ("xdotool");
        command.addArray (args);

        juce::ChildProcess process;
        if (! process.start (command, 0))
            return false;

        if (! runMessagesUntil ([&] { return ! process.isRunning(); }))
        {
            process.kill();
            return false;
        }

        return process.getExitCode() == 0;
    }

    bool sameColour (juce::Colour a, juce::Colour b)
    {
        constexpr int tolerance = 6;
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Plays the host's part on the audio side: blocks of silence and no MIDI,
    // one every few milliseconds, for as long as the instance lives.
    struct AudioDriver final : public juce::Thread
    {
        explicit AudioDriver (juce::AudioPluginInstance& p) : juce::Thread ("audio"), plugin (p) {}
        ~AudioDriver() override { stopThread (2000); }

        void run() override
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), 256);
            juce::MidiBuffer midi;

            while (! threadShouldExit())
            {
                buffer.clear();
                midi.clear();
                plugin.processBlock (buffer, midi);
                ++blocks;
                wait (5);
            }
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<int> blocks { 0 };
    };

    // The X input focus, as the server has it now.
    ::Window inputFocus (Display* display)
    {
        ::Window w = 0;
        int revert = 0;
        XGetInputFocus (display, &w, &revert);
        return w;
    }

    // Keeps the loop running until the X focus has stayed put for 300 ms and
    // 20 turns of the loop, however slow the machine (the host's answer, the
    // window manager's and the plug-in's reply all come through this loop or
    // after it), so the keys typed next go wherever it was left; where that is.
    ::Window focusOnceStill (Display* display)
    {
        auto last = inputFocus (display);
        auto stillSince = juce::Time::getMillisecondCounter();
        int stillTurns = 0;
        runMessagesUntil ([&]
        {
            const auto now = inputFocus (display);

            if (now != last)
            {
                last = now;
                stillSince = juce::Time::getMillisecondCounter();
                stillTurns = 0;
            }

            return ++stillTurns >= 20 && juce::Time::getMillisecondCounter() - stillSince >= 300;
        });
        return last;
    }

    // One plug-in instance as a host keeps it: the audio side running, the
    // editor in a desktop window of the host's.
    struct Instance
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<AudioDriver> audio;
        std::unique_ptr<editorhost::EditorWindow> window;
        juce::AudioProcessorEditor* editor = nullptr;
        juce::Point<int> windowPosition { 20, 20 };

        ~Instance()
        {
            if (editor != nullptr)
                closeEditor();

            if (plugin != nullptr)
                deleteInstance();
        }

        void start (std::unique_ptr<juce::AudioPluginInstance> p)
        {
            plugin = std::move (p);
            plugin->prepareToPlay (44100.0, 256);
            audio = std::make_unique<AudioDriver> (*plugin);
            audio->startThread();
        }

        juce::Rectangle<int> editorArea() const
        {
            return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
        }

        bool openEditor()
        {
            XSetErrorHandler (xErrorHandler);
            window = std::make_unique<editorhost::EditorWindow>();
            XSetErrorHandler (xErrorHandler);
            editor = plugin->createEditorIfNeeded();
            XSetErrorHandler (xErrorHandler);

            if (editor == nullptr)
                return false;

            window->setContentNonOwned (editor, true);
            window->setTopLeftPosition (windowPosition);
            XSetErrorHandler (xErrorHandler);
            window->setVisible (true);
            XSetErrorHandler (xErrorHandler);
            window->toFront (true);

            // On screen once the editor's own corner pixel is painted black.
            return runMessagesUntil ([this] { return window->isShowing() && editor->getWidth() > 0; })
                && runMessagesUntil ([this] { return editorhost::grabScreen (editorArea()).isValid(); });
        }

        // As a host does: its window lets go of the editor, which is deleted.
        void closeEditor()
        {
            window->clearContentComponent();
            delete editor;
            editor = nullptr;
            window.reset();
            runMessages (1000);
        }

        void deleteInstance()
        {
            audio.reset();
            plugin->releaseResources();
            plugin.reset();
            runMessages (500);
        }
    };

    struct Session
    {
        juce::File outFolder;
        std::function<std::unique_ptr<juce::AudioPluginInstance>()> createPlugin;
        std::vector<std::unique_ptr<Instance>> instances;
        size_t addressed = 0;
        int passed = 0, failed = 0;

        Instance& on() const { return *instances[addressed]; }

        bool check (bool ok, const juce::String& what)
        {
            (ok ? passed : failed)++;
            const auto who = instances.size() > 1 ? "[" + juce::String ((int) addressed) + "] " : juce::String();
            std::cout << (ok ? "PASS " : "FAIL ") << who << what << std::endl;

            // With two editors the one addressed may not be the one at fault.
            if (! ok && ! instances.empty() && on().editor != nullptr)
                writeShot ("failure", instances.size() > 1 ? screenArea() - on().editorArea().getPosition()
                                                           : juce::Rectangle<int>());

            return ok;
        }

        bool addInstance (juce::Point<int> windowPosition)
        {
            auto instance = std::make_unique<Instance>();
            instance->windowPosition = windowPosition;

            if (auto plugin = createPlugin())
                instance->start (std::move (plugin));
            else
                return false;

            instances.push_back (std::move (instance));
            addressed = instances.size() - 1;
            return on().openEditor();
        }

        static juce::Rectangle<int> screenArea()
        {
            return juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        }

        juce::Rectangle<int> editorArea() const { return on().editorArea(); }

        juce::Point<int> toScreen (int x, int y) const
        {
            return editorArea().getPosition() + juce::Point<int> (x, y);
        }

        juce::Colour pixelAt (int x, int y) const
        {
            const auto shot = editorhost::grabScreen ({ toScreen (x, y).x, toScreen (x, y).y, 1, 1 });
            return shot.isValid() ? shot.getPixelAt (0, 0) : juce::Colour();
        }

        void writeShot (const juce::String& name, juce::Rectangle<int> area = {})
        {
            const auto shot = editorhost::grabScreen (area.isEmpty() ? editorArea() : area + editorArea().getPosition());
            auto target = outFolder.getChildFile (name + ".png");
            target.deleteFile();
            juce::FileOutputStream out (target);
            juce::PNGImageFormat png;

            if (shot.isValid() && out.openedOk())
                png.writeImageToStream (shot, out);
        }

        // Names where the X focus went, for the log.
        juce::String describeFocus (Display* display, ::Window focus) const
        {
            if (focus == None)
                return "nowhere";

            if (focus == PointerRoot)
                return "the pointer's root";

            if (focus == DefaultRootWindow (display))
                return "the root window";

            const auto name = "window 0x" + juce::String::toHexString ((juce::int64) focus);

            // Up the tree to a host's window: its editor's window and its key
            // proxy are inside it.
            for (auto w = focus;;)
            {
                for (size_t i = 0; i < instances.size(); ++i)
                    if (auto* peer = instances[i]->window != nullptr ? instances[i]->window->getPeer() : nullptr)
                        if (w == (::Window) (juce::pointer_sized_uint) peer->getNativeHandle())
                            return (w == focus ? juce::String() : name + " inside ")
                                 + "the host's window of instance " + juce::String ((int) i);

                ::Window root = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;

                if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
                    return name;

                if (children != nullptr)
                    XFree (children);

                if (parent == 0 || parent == root)
                    return name;

                w = parent;
            }
        }

        // The window manager's WM_TAKE_FOCUS, sent to the host's window of the
        // instance addressed: the host's own JUCE answers it as after a click,
        // with its window (VST2 hosting) or, through XEmbed (VST3 hosting),
        // its key proxy or the editor's window while its embedding component
        // has the focus. Or the X focus put on the root window, where a window
        // manager that does not move it on leaves it once the focused window
        // is gone. The loop then runs until the X focus has stayed put.
        bool moveFocus (bool toRoot)
        {
            auto* peer = on().window != nullptr ? on().window->getPeer() : nullptr;
            auto* display = XOpenDisplay (nullptr);

            if (peer == nullptr || display == nullptr)
            {
                if (display != nullptr)
                    XCloseDisplay (display);
                return false;
            }

            if (toRoot)
            {
                XSetInputFocus (display, DefaultRootWindow (display), RevertToNone, CurrentTime);
            }
            else
            {
                const auto hostWindow = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
                XEvent event {};
                event.xclient.type = ClientMessage;
                event.xclient.window = hostWindow;
                event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
                event.xclient.format = 32;
                event.xclient.data.l[0] = (long) XInternAtom (display, "WM_TAKE_FOCUS", False);
                event.xclient.data.l[1] = CurrentTime;
                XSendEvent (display, hostWindow, False, NoEventMask, &event);
            }

            XSync (display, False);
            std::cout << "INFO the X focus is now on " << describeFocus (display, focusOnceStill (display)) << std::endl;
            XCloseDisplay (display);
            return true;
        }

        static juce::File resolve (const juce::String& path)
        {
            if (path.startsWith ("~/"))
                return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path.substring (2));

            return juce::File (path);
        }

        bool mouse (int x, int y, const juce::String& button)
        {
            const auto p = toScreen (x, y);
            return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) })
                && xdotool ({ "click", button });
        }

        bool runLine (const juce::String& line)
        {
            auto words = juce::StringArray::fromTokens (line, " ", "");
            words.removeEmptyStrings();
            const auto command = words[0];
            const auto rest = line.fromFirstOccurrenceOf (command, false, false).trimStart();
            const auto number = [&words] (int i) { return words[i].getIntValue(); };
            const auto colour = [&words] (int i) { return juce::Colour (0xff000000u | (juce::uint32) words[i].getHexValue32()); };

            if (command == "click" || command == "rclick")
                return check (mouse (number (1), number (2), command == "click" ? "1" : "3"), line);

            if (command == "open-menu")
            {
                // One click: the menu must show and stay open. A menu closed
                // by the host's handling of the X focus is the plug-in's
                // fault to mend, not the user's to click again.
                const auto shown = [&] { return sameColour (pixelAt (number (3), number (4)), colour (5)); };
                const bool ok = mouse (number (1), number (2), "1") && runMessagesUntil (shown);

                if (ok)
                    runMessages (300);

                return check (ok && shown(), line);
            }

            if (command == "menu-first-click")
            {
                // Each time one click opens the menu, which stays open until
                // a second click on its button closes it; no retry.
                const int times = number (1);
                int opened = 0;
                juce::String failure;

                for (int i = 0; i < times && failure.isEmpty(); ++i)
                {
                    const auto shown = [&] { return sameColour (pixelAt (number (4), number (5)), colour (6)); };

                    if (! mouse (number (2), number (3), "1") || ! runMessagesUntil (shown, 5000))
                    {
                        failure = "did not open within 5 s";
                        break;
                    }

                    runMessages (300);
                    if (! shown())
                    {
                        // Whether it came back by itself tells a menu closed
                        // by a focus change from one closed by the click.
                        const bool back = runMessagesUntil (shown, 3000);
                        failure = juce::String ("closed again within 300 ms of opening")
                                + (back ? ", then opened again by itself" : "");
                        break;
                    }

                    ++opened;

                    // JUCE ignores a click within 250 ms of the menu's opening.
                    if (! mouse (number (2), number (3), "1")
                        || ! runMessagesUntil ([&] { return ! shown(); }))
                    {
                        failure = "the second click did not close it";
                        break;
                    }

                    runMessages (200);
                }

                return check (opened == times, line + " (" + juce::String (opened) + " of " + juce::String (times)
                                                + " opened on the first click"
                                                + (failure.isEmpty() ? juce::String() : "; then " + failure) + ")");
            }

            if (command == "pick")
            {
                // JUCE's menus ignore a release within 250 ms of the menu
                // window's creation, which was before the menu was seen.
                runMessages (300);
                return check (mouse (number (1), number (2), "1"), line);
            }

            if (command == "move")
            {
                const auto p = toScreen (number (1), number (2));
                return check (xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }), line);
            }

            if (command == "type")
                return check (xdotool ({ "type", "--delay", "40", rest }), line);

            if (command == "key")
            {
                juce::StringArray args ("key", "--delay", "40");
                args.addArray (words, 1);
                return check (xdotool (args), line);
            }

            if (command == "wait-pixel" || command == "wait-no-pixel")
            {
                const bool want = command == "wait-pixel";
                juce::Colour seen;
                const bool ok = runMessagesUntil ([&]
                {
                    seen = pixelAt (number (1), number (2));
                    return sameColour (seen, colour (3)) == want;
                });
                return check (ok, line + " (seen " + seen.toDisplayString (false) + ")");
            }

            if (command == "key-until")
            {
                // Each press shows its text anew, however long the last took.
                const juce::Rectangle<int> area (number (2), number (3), number (4), number (5));
                const bool ok = runMessagesUntil ([&]
                {
                    xdotool ({ "key", words[1] });
                    runMessages (50);
                    const auto shot = editorhost::grabScreen (area + editorArea().getPosition());

                    for (int y = 0; y < shot.getHeight(); ++y)
                        for (int x = 0; x < shot.getWidth(); ++x)
                            if (sameColour (shot.getPixelAt (x, y), colour (6)))
                                return true;

                    return false;
                });
                return check (ok, line);
            }

            // The path is the rest of the line: file names may hold blanks.
            // Made only for the steps that name one: a step's other words
            // would make a relative path, which JUCE refuses.
            const auto path = [&rest] { return resolve (rest.fromFirstOccurrenceOf (" ", false, false).trim()); };

            if (command == "wait-file")
            {
                const auto file = path();
                const bool ok = runMessagesUntil ([&] { return file.getSize() >= number (1); });
                return check (ok, line + " (" + juce::String (file.getSize()) + " bytes)");
            }

            if (command == "files")
            {
                // Names may not hold blanks here: each word after the first is one.
                const auto pattern = resolve (words[1]);
                juce::StringArray found, wanted (words);
                wanted.removeRange (0, 2);

                for (const auto& f : pattern.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                                  pattern.getFileName()))
                    found.add (f.getFileName());

                found.sort (false);
                wanted.sort (false);
                return check (found == wanted, line + " (found: " + found.joinIntoString (", ") + ")");
            }

            if (command == "wait-file-holds")
            {
                const auto text = words[1];
                const auto file = resolve (rest.fromFirstOccurrenceOf (text, false, false).trim());
                return check (runMessagesUntil ([&]
                {
                    juce::MemoryBlock bytes;
                    if (! file.loadFileAsData (bytes))
                        return false;

                    const auto* begin = static_cast<const char*> (bytes.getData());
                    const auto* end = begin + bytes.getSize();
                    const auto word = text.toStdString();
                    return std::search (begin, end, word.begin(), word.end()) != end;
                }), line);
            }

            if (command == "make-file")
            {
                const auto file = path();
                file.getParentDirectory().createDirectory();
                juce::MemoryBlock zeros ((size_t) number (1), true);
                return check (file.replaceWithData (zeros.getData(), zeros.getSize()), line);
            }

            if (command == "probe")
            {
                std::cout << "INFO " << line << ": " << pixelAt (number (1), number (2)).toDisplayString (false) << std::endl;
                return true;
            }

            if (command == "settle")
            {
                runMessages (number (1));
                return check (true, line);
            }

            if (command == "shot")
            {
                writeShot (words[1], { number (2), number (3), number (4), number (5) });
                return check (true, line);
            }

            if (command == "close-editor")
            {
                on().closeEditor();
                return check (on().plugin->getActiveEditor() == nullptr, line);
            }

            if (command == "open-editor")
                return check (on().editor == nullptr && on().openEditor(), line);

            if (command == "host-takes-focus" || command == "focus-root")
                return check (moveFocus (command == "focus-root"), line);

            if (command == "delete-instance")
            {
                on().deleteInstance();
                return check (true, line);
            }

            if (command == "add-instance")
                return check (addInstance ({ number (1), number (2) }), line);

            if (command == "use")
            {
                const bool known = juce::isPositiveAndBelow (number (1), (int) instances.size());

                if (known)
                    addressed = (size_t) number (1);

                return check (known && on().editor != nullptr, line);
            }

            return check (false, "unknown step: " + line);
        }
    };
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    juce::String format, file;
    juce::File script, outFolder;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]), value (argv[i + 1]);

        if (key == "--format")       format = value;
        else if (key == "--file")    file = value;
        else if (key == "--script")  script = juce::File (value);
        else if (key == "--out")     outFolder = juce::File (value);
    }

    if ((format != "VST3" && format != "VST") || file.isEmpty() || ! script.existsAsFile() || outFolder == juce::File())
    {
        std::cerr << "usage: editor_session --format VST3|VST --file <plug-in> --script <file> --out <folder>" << std::endl;
        return 2;
    }

    outFolder.createDirectory();
    Session session;
    session.outFolder = outFolder;

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());

    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* f : formats.getFormats())
        if (f->getName() == format)
            f->findAllTypesForFile (types, file);

    if (! session.check (! types.isEmpty(), format + " plug-in found in " + file))
        return 1;

    session.createPlugin = [&formats, &types]
    {
        juce::String error;
        auto plugin = formats.createPluginInstance (*types[0], 44100.0, 256, error);

        if (plugin == nullptr)
            std::cout << "INFO no instance: " << error << std::endl;

        return plugin;
    };

    if (! session.check (session.addInstance ({ 20, 20 }), "instance created, its editor open in a window"))
        return 1;

    for (auto line : juce::StringArray::fromLines (script.loadFileAsString()))
    {
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isNotEmpty() && ! session.runLine (line))
            break;
    }

    // As a host closing its project: every editor first, then every instance.
    for (auto& instance : session.instances)
        if (instance->editor != nullptr)
            instance->closeEditor();

    session.instances.clear();

    std::cout << "editor-session: " << session.passed << " passed, " << session.failed << " failed" << std::endl;
    return session.failed == 0 ? 0 : 1;
}
