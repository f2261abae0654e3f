/*
 * Builds the write dialog, lays it out, and routes its children's reports into the destination
 * bank, slot, name and category that MainComp reads for WRITE. BANK A/B/C only switch the grid's
 * view. A grid report copies the selected bank and slot into the destination and the LCD. An LCD
 * click opens the rename box or the category menu, whose answers come back through vekButChanged
 * and applyCategory. Children start hidden and become visible in layoutForSize.
 */
#include "librarian/WriteSnd.h"

#include "controls/LCD_Comp.h"
#include "controls/RenameCnt.h"
#include "controls/SkinFonts.h"
#include "controls/VekBut.h"
#include "core/MidiCntrState.h"
#include "core/ParDes.h"

namespace
{
    // The same row height that applyOwnerSettings gives the grid, so the grid's height can be
    // rounded down to whole rows.
    constexpr int gridRowHeight = 26;
    constexpr int buttonWidth = 70;
    constexpr int buttonHeight = 18;
}

WriteSnd::WriteSnd (MidiCntrState* s, int bank, int program, const juce::String& name, int category)
    : state (s),
      bankAButton (std::make_unique<VekBut> ("BANK A", 0, VekButStyle::orange)),
      bankBButton (std::make_unique<VekBut> ("BANK B", 1, VekButStyle::orange)),
      bankCButton (std::make_unique<VekBut> ("BANK C", 2, VekButStyle::orange)),
      grid (std::make_unique<VekGrid> (*s)),
      writeButton (std::make_unique<VekBut> ("WRITE", 999, VekButStyle::grey)),
      cancelButton (std::make_unique<VekBut> ("CANCEL", 999, VekButStyle::grey)),
      lcd (std::make_unique<LCD_Comp> (s)),
      destinationBank (juce::jlimit (0, 2, bank)),
      destinationSlot (juce::jlimit (0, 127, program)),
      destinationCategory (category)
{
    showCategoryMenu = [] (juce::Component* owner, std::function<void (int)> onChosen)
    {
        ParDes::showCategoryMenu (owner, std::move (onChosen));
    };

    for (auto* button : { bankAButton.get(), bankBButton.get(), bankCButton.get() })
    {
        // Added hidden; layoutForSize shows them once they have bounds.
        addChildComponent (button);
        button->addChangeListener (this);
    }

    // WRITE and CANCEL are MainComp's to answer.
    addChildComponent (writeButton.get());
    addChildComponent (cancelButton.get());

    grid->applyOwnerSettings();
    addAndMakeVisible (grid.get());
    grid->addChangeListener (this);
    // Starts on the destination's bank; the bank was already clamped to 0..2 in the initialiser
    // list.
    grid->setView (0, destinationBank);

    addChildComponent (lcd.get());
    lcd->showProgram (destinationBank, destinationSlot, category, name, ParDes::getCategoryName (category));
    lcd->addChangeListener (this);

    // MainComp selects the current slot before its first layout: the grid
    // needs its height by then to bring the row as far up as it can go.
    const float scale = state != nullptr ? state->uiScale.load() : 1.0f;
    // Without a state the scale is 1, giving 1191 by 657.
    layoutForSize ((int) (1191.0f * scale), (int) (657.0f * scale));
}

WriteSnd::~WriteSnd()
{
    grid->removeChangeListener (this);
    lcd->removeChangeListener (this);
}

//==============================================================================
void WriteSnd::layoutForSize (int width, int height)
{
    const float scale = state != nullptr ? state->uiScale.load() : 1.0f;
    const int frameX = (int) (scale * 33.0f);
    frameBounds = { frameX, 2, width - 2 * frameX, height - 8 };

    // Centres the 350-wide grid: a width of 1191 gives d = 420, and the bank buttons sit 100 to
    // its left.
    const int d = (width - 350) / 2;
    // Room below the grid's top at 87, floored to whole rows: a height of 657 gives 548, which is
    // 21 rows, so 546.
    const int g = ((height - 109) / gridRowHeight) * gridRowHeight;

    bankAButton->setup (d - 100, 93, buttonWidth, buttonHeight, true);
    bankBButton->setup (d - 100, 129, buttonWidth, buttonHeight, true);
    bankCButton->setup (d - 100, 165, buttonWidth, buttonHeight, true);
    lcd->setPositionAndScale (d, 12, 1.0f);
    // A height under 109 gives a negative g, kept at 0 here.
    grid->setBounds (d, 87, 350, juce::jmax (0, g));
    // The two buttons hang from the grid's bottom edge: with g = 546 that edge is at 633, CANCEL
    // sits at 579 and WRITE at 615.
    cancelButton->setup (d + 380, 87 + g - 54, buttonWidth, buttonHeight, true);
    writeButton->setup (d + 380, 87 + g - 18, buttonWidth, buttonHeight, true);

    for (auto* child : { (juce::Component*) bankAButton.get(), (juce::Component*) bankBButton.get(),
                         (juce::Component*) bankCButton.get(), (juce::Component*) lcd.get(),
                         (juce::Component*) grid.get(), (juce::Component*) cancelButton.get(),
                         (juce::Component*) writeButton.get() })
        child->setVisible (true);

    setBounds (0, 23, width, height);
}

void WriteSnd::paint (juce::Graphics& g)
{
    // Dims the editor underneath.
    g.fillAll (juce::Colour (0x55221e1f));

    const auto frame = frameBounds.toFloat();
    g.setColour (juce::Colour (0xff212326));
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (frame, 10.0f, 2.0f);

    g.setColour (juce::Colour (0xfff0e8e8));
    g.setFont (arialFont (13.0f, juce::Font::bold));
    g.drawText ("Destination:", juce::Rectangle<int> (frameBounds.getX() + 105, frameBounds.getY() + 15, 100, 20),
                juce::Justification::topLeft, true);
}

//==============================================================================
juce::String WriteSnd::getDestinationName() const
{
    return lcd->name;
}

void WriteSnd::setDestinationName (const juce::String& text)
{
    destinationName = text.substring (0, 16).paddedRight (' ', 16);
    lcd->name = text;
    lcd->repaint();
}

void WriteSnd::applyCategory (int category)
{
    // Rejects -1 (menu dismissed) and any value from numCategories up, leaving the current
    // category as it was.
    if (! juce::isPositiveAndBelow (category, ParDes::numCategories))
        return;

    destinationCategory = category;
    lcd->setCategory (category, ParDes::getCategoryName (category));
}

void WriteSnd::openRenameBox()
{
    if (renameOpen)
        return;

    // The editor opens on the LCD's name cut to 16 with trailing blanks trimmed, placed 10 below
    // the LCD's top.
    destinationName = lcd->name.substring (0, 16);
    renameBox = std::make_unique<RenameCnt> (lcd->getX(), lcd->getY() + 10, destinationName.trimEnd());
    addAndMakeVisible (renameBox.get());
    renameBox->okButton->addChangeListener (this);
    renameBox->cancelButton->addChangeListener (this);
    renameOpen = true;
}

void WriteSnd::closeRenameBox()
{
    if (renameBox != nullptr)
    {
        renameBox->setVisible (false);
        removeChildComponent (renameBox.get());
    }

    // The box goes while its own button is reporting; VekBut stops notifying
    // as soon as it is deleted.
    renameBox.reset();
    renameOpen = false;
}

//==============================================================================
void WriteSnd::vekButChanged (VekBut* source)
{
    if (source == nullptr)
        return;

    // A bank button's id is the bank it shows: 0, 1 or 2.
    if (source == bankAButton.get() || source == bankBButton.get() || source == bankCButton.get())
    {
        // Only the view changes: the destination stays until a row is clicked.
        grid->setView (0, source->id);
        return;
    }

    if (renameOpen && renameBox != nullptr)
    {
        if (source == renameBox->okButton.get())
        {
            // The text is read first, because closeRenameBox deletes the box and its editor with
            // it.
            const auto text = renameBox->editor->getText();
            closeRenameBox();
            setDestinationName (text);
        }
        else if (source == renameBox->cancelButton.get())
        {
            // Cancel drops the box and leaves the LCD name unchanged.
            closeRenameBox();
        }
    }
}

void WriteSnd::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == grid.get())
    {
        // Every grid report (a click or a right-click) selected its row first.
        destinationBank = juce::jlimit (0, 2, grid->selectedBank);
        destinationSlot = juce::jlimit (0, 127, grid->selectedProgram);
        lcd->setSlot (destinationBank, destinationSlot);
        return;
    }

    if (source == lcd.get())
    {
        switch (lcd->clickArea)
        {
            case lcdNameArea:
                openRenameBox();
                break;

            case lcdCategoryArea:
            {
                // The menu answers later, and MainComp may have deleted the dialog by then; the
                // SafePointer turns such a late answer into nothing.
                juce::Component::SafePointer<WriteSnd> self (this);
                if (showCategoryMenu)
                    showCategoryMenu (this, [self] (int category)
                    {
                        if (self != nullptr)
                            self->applyCategory (category);
                    });
                break;
            }

            default:
                break;
        }
    }
}
