/*
 * Builds the bank page and turns its clicks into grid views, bank edits and commands. The
 * constructor creates the buttons, the category buttons, the switch and the grid, registers the
 * page with each, and lays everything out once at the design size times uiScale. Bank buttons
 * change what the grid shows. FILE, MIDI, PRESETS, the switch and the grid's program menu reach
 * MainComp through sendCommand. Grid rows either select the program or load a mirror record into
 * the edit buffer. A category menu choice is written into the mirror's record while state.lock is
 * held.
 */
#include "BankComp.h"

#include "controls/SwitchLED.h"
#include "controls/VekBut.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"

namespace
{
    // The size of the page in the 1191-wide design, from the top bar down to
    // the keyboard strip.
    constexpr int designWidth = 1191;
    constexpr int designHeight = 656;

    // Every command button is given these fixed pixel sizes; they do not follow uiScale.
    constexpr int buttonWidth = 70;
    constexpr int buttonHeight = 18;
    constexpr int gridWidth = 350;
    // The grid's height is rounded down to a whole number of these rows.
    constexpr int gridRowPitch = 26;
    // layoutForSize puts the page this far down, below the top bar.
    constexpr int topBarHeight = 23;

    const juce::Colour dimColour { 0x55000000 };
    const juce::Colour frameColour { 0xff212326 };

    // The id alone does not identify a button: FILE, MIDI and PRESETS all get 6, and bank,
    // category and OK ids overlap. vekButChanged therefore compares pointers.
    std::unique_ptr<VekBut> makeButton (const juce::String& caption, int id)
    {
        return std::make_unique<VekBut> (caption, id, VekButStyle::orangeTab);
    }
}

//==============================================================================
BankComp::BankComp (NuvrelAudioProcessor* p)
    : processor (p),
      okButton (makeButton ("OK", 0)),
      bankAButton (makeButton ("BANK A", 0)),
      bankBButton (makeButton ("BANK B", 1)),
      bankCButton (makeButton ("BANK C", 2)),
      fileButton (makeButton ("FILE", 6)),
      midiButton (makeButton ("MIDI", 6)),
      presetsButton (makeButton ("PRESETS", 6)),
      useLoadedDataSwitch (std::make_unique<SwitchLED> ("Use Loaded Data", 10.0f)),
      grid (std::make_unique<VekGrid> (p->midiState))
{
    // Added hidden; the layoutForSize call at the end of the constructor makes them visible.
    for (auto* button : { okButton.get(), bankAButton.get(), bankBButton.get(), bankCButton.get(),
                          fileButton.get(), midiButton.get(), presetsButton.get() })
    {
        addChildComponent (button);
        button->addChangeListener (this);
    }

    // All 28 buttons are created and listened to, but only the first ParDes::numCategories are
    // made visible below.
    for (int i = 0; i < numCategoryButtons; ++i)
    {
        categoryButtons[(size_t) i] = makeButton (ParDes::getCategoryName (i), i);
        addChildComponent (categoryButtons[(size_t) i].get());
        categoryButtons[(size_t) i]->addChangeListener (this);
    }

    // Category 0 means no category, so its button reads as a blank line.
    categoryButtons[0]->caption = "-----";

    addChildComponent (useLoadedDataSwitch.get());
    useLoadedDataSwitch->addChangeListener (this);

    addChildComponent (grid.get());
    grid->addChangeListener (this);
    // The grid starts in view 0. A category button later switches it to view 1 with that category.
    grid->applyOwnerSettings();
    grid->setView (0, 0);

    useLoadedDataSwitch->setVisible (true);
    grid->setVisible (true);

    for (int i = 0; i < ParDes::numCategories; ++i)
        categoryButtons[(size_t) i]->setVisible (true);

    // MainComp picks the row to show before it lays the page out for the
    // first time; laid out at the design size now, the grid knows how many
    // rows it shows from the start.
    const float s = getState().uiScale;
    // For example, uiScale 1.5 gives 1786 x 984 (the products are truncated).
    layoutForSize ((int) ((float) designWidth * s), (int) ((float) designHeight * s));
}

BankComp::~BankComp() = default;

MidiCntrState& BankComp::getState() const noexcept
{
    return processor->midiState;
}

//==============================================================================
void BankComp::layoutForSize (int width, int height)
{
    const float s = getState().uiScale;

    const int frameX = (int) (s * 33.0f);
    const int frameY = (int) (s * 165.0f);
    // At s = 1 and 1191 x 656 this gives frameX 33 and frameY 165, so the frame is {33, 165, 1125,
    // 485}.
    frameBounds = { frameX, frameY, width - 2 * frameX, height - frameY - 6 };

    // e centres a 550-wide block, for example (1191 - 550) / 2 = 320. f is the first button row,
    // 40 below the frame top.
    const int e = (width - 550) / 2;
    const int f = frameY + 40;
    // For example, 656 - 165 - 60 = 431, which gives 16 rows and 416 pixels. max keeps the grid
    // height at zero or above for a very short editor.
    const int g = std::max (0, (height - frameY - 60) / gridRowPitch * gridRowPitch);

    auto place = [] (VekBut& button, int x, int y) { button.setup (x, y, buttonWidth, buttonHeight, true); };

    const struct { VekBut* button; int x, y; } named[] = {
        { bankAButton.get(),   e - 100, f },
        { bankBButton.get(),   e - 100, f + 36 },
        { bankCButton.get(),   e - 100, f + 72 },
        { fileButton.get(),    e,       f - 36 },
        { midiButton.get(),    e + 78,  f - 36 },
        { presetsButton.get(), e + 156, f - 36 },
        { okButton.get(),      e + 614, f + g - 18 },
    };

    for (const auto& n : named)
    {
        place (*n.button, n.x, n.y);
        n.button->setVisible (true);
    }

    // Four columns 78 apart and rows 36 apart: category 5 goes to column 1, row 1, at (e + 458, f
    // + 36).
    for (int i = 0; i < numCategoryButtons; ++i)
        place (*categoryButtons[(size_t) i], e + 380 + 78 * (i % 4), f + 36 * (i / 4));

    useLoadedDataSwitch->setTopLeftPosition (e + 244, f - 30);
    grid->setBounds (e, f, gridWidth, g);

    // The page's own bounds are set last, 23 below the top, once every child has been placed.
    setBounds (0, topBarHeight, width, height);
    repaint();
}

void BankComp::paint (juce::Graphics& g)
{
    // Translucent black over the whole page, then the rounded frame painted on top.
    g.fillAll (dimColour);

    const auto frame = juce::Rectangle<int> (frameBounds[0], frameBounds[1], frameBounds[2], frameBounds[3]).toFloat();
    g.setColour (frameColour);
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (frame, 10.0f, 2.0f);
}

//==============================================================================
void BankComp::sendCommand (int command)
{
    // Set before the message. The change message arrives later, and MainComp reads lastCommand
    // only then, so a second command sent before delivery replaces the first.
    lastCommand = command;
    sendChangeMessage();
}

void BankComp::vekButChanged (VekBut* source)
{
    // Category buttons, and OK, whose matches are all handled by MainComp, fall through to the
    // loop. OK matches nothing there.
    if (source == bankAButton.get())        grid->showBank (0);
    else if (source == bankBButton.get())   grid->showBank (1);
    else if (source == bankCButton.get())   grid->showBank (2);
    else if (source == fileButton.get())    sendCommand (bankCommandFileMenu);
    else if (source == midiButton.get())    sendCommand (bankCommandTransferMenu);
    else if (source == presetsButton.get()) sendCommand (bankCommandPresetsMenu);
    else
    {
        // OK is MainComp's; a category button shows the programs of its category.
        for (int i = 0; i < numCategoryButtons; ++i)
            if (source == categoryButtons[(size_t) i].get())
                grid->setView (1, i);
    }
}

void BankComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Every toggle of the switch sends the same command. MainComp reads the switch state itself.
    if (source == useLoadedDataSwitch.get())
        sendCommand (bankCommandUseLoadedData);
    else if (source == grid.get())
        handleGridEvent();
}

void BankComp::handleGridEvent()
{
    // The bank and slot are those of the row the grid last reported.
    const int bank = grid->selectedBank;
    const int slot = grid->selectedProgram;
    auto& state = getState();

    switch (grid->lastEvent)
    {
        case gridCategoryMenu:
            showCategoryMenu (bank, slot);
            break;

        case gridRowSelected:
            if (state.useLoadedData)
            {
                // Loads the mirror's program for editing only: the synth keeps
                // playing its own program and the host is not told.
                auto* mirror = state.getSynthBank (bank);

                // With no mirror for that bank or no program bank, nothing changes and no event is
                // posted.
                if (mirror == nullptr || state.programBank == nullptr)
                    break;

                {
                    // The lock covers both the copy and the store, so the edit buffer is never
                    // seen holding part of a record.
                    const juce::ScopedLock sl (state.lock);
                    ProgramRecord record;
                    mirror->copyProgramTo (slot, record);
                    state.programBank->setEditBufferRecord (record);
                }

                // Posted after the lock is released.
                state.postEvent (editBufferChanged, 0, 0, 0);
            }
            else
            {
                state.selectProgram (bank, slot, true, true);
            }
            break;

        case gridProgramMenu:
            sendCommand (bankCommandProgramMenu);
            break;

        default:
            break;
    }
}

void BankComp::showCategoryMenu (int bank, int slot)
{
    // The program is the one right-clicked, taken now: whatever the grid shows
    // when the choice arrives, the category goes to that program.
    juce::Component::SafePointer<BankComp> page (this);

    // Bank and slot are captured now. The SafePointer drops a choice that arrives after the page
    // is deleted.
    auto apply = [page, bank, slot] (int itemId)
    {
        if (page != nullptr)
            page->applyCategoryChoice (bank, slot, ParDes::categoryFromMenuResult (itemId));
    };

    if (menuPresenter != nullptr)
        menuPresenter (ParDes::buildCategoryMenu(), std::move (apply));
    else
        MenuHelper::showMenuAsync (ParDes::buildCategoryMenu(), juce::PopupMenu::Options(), this, std::move (apply));
}

void BankComp::applyCategoryChoice (int bank, int slot, int category)
{
    auto& state = getState();
    auto* mirror = state.getSynthBank (bank);

    // A dismissed menu gives a negative category and is rejected here, as is a slot outside
    // 0..programsPerBank-1.
    if (mirror == nullptr || ! juce::isPositiveAndBelow (category, ParDes::numCategories)
        || ! juce::isPositiveAndBelow (slot, programsPerBank))
        return;

    {
        // One byte of the record; setByte refuses a byte the mirror does not
        // hold, so the bank never grows here.
        const juce::ScopedLock sl (state.lock);
        // The byte offset is the record start plus the category offset: slot 3 gives 3 *
        // programRecordSize + programCategoryOffset.
        mirror->setByte (slot * programRecordSize + programCategoryOffset, (juce::uint8) category);
    }

    // The grid shows categories from the mirror, so it is repainted to show the new one.
    grid->repaint();
}
