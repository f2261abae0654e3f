/*
 * Builds and lays out the sequencer page: the four track views, eight parameter controls built
 * from one table, and the PROGRAM, Edit, Draw Mode and OK buttons. The two views differ only in
 * positions and visibility: showNormalView and showTrackEditView move controls and tracks in
 * design coordinates and set each track's viewMode, then call setScale, which turns those
 * positions into pixel bounds. User edits go from the controls and tracks straight to the
 * processor. The page displays values only when loadValues or setControlValue is called. Track
 * edit requests arrive through seqClassEvent, and the page passes them on by setting changeCode
 * and changeValue and sending a change message.
 */
#include "SeqPanel.h"

#include "controls/SkinFonts.h"
#include "controls/SkinImages.h"
#include "controls/VekBut.h"
#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "editor/FrontPanelLayout.h"
#include "editor/VekCont.h"

namespace
{
    // Id given to the PROGRAM button; this file adds no change listener to that button.
    constexpr int programPageId = 97;

    // Geometry of the 1191-pixel design.
    constexpr int trackX = 149, trackW = 522, trackH = 155;
    // Tracks sit 165 design pixels apart: a 155-pixel track plus a 10-pixel gap.
    constexpr int trackY[SeqPanel::numTracks] = { 2, 167, 332, 497 };
    constexpr int editTrackX = 88, editTrackY = 100, editTrackW = 976, editTrackH = 522;
    // Thumbnail slot k starts at thumbX + k * thumbPitch, so slot 2 starts at 220 + 2 * 143 = 506.
    constexpr int thumbX = 220, thumbY = 20, thumbW = 136, thumbH = 60, thumbGap = 7;
    constexpr int thumbPitch = thumbW + thumbGap;
    // X position used to park the destination controls of tracks that are not being edited,
    // outside the page.
    constexpr int offPageX = -1500;

    constexpr int pageWidth = 1148, pageHeight = 684;

    const juce::Colour pageFill       { 0xffdca202 };
    const juce::Colour panelFill      { 0xff3c4146 };
    const juce::Colour panelOutline   { 0xff151515 };
    const juce::Colour editedSlotFill { 0xff2e3236 };

    // One row per page control: the slot in `controls` it fills, its parameter number, and the
    // values passed to VekCont::setup.
    struct ControlRow
    {
        int slot, param;
        const char* caption;
        int x, y, w, h, style, displayType;
    };

    // Normal-view positions; x and y are the layout point (top edge 16 above y).
    constexpr ControlRow controlRows[SeqPanel::numControls] = {
        { SeqPanel::tempoSlot,       101, "Tempo",             811,  33,  65, 64, VekContStyle::knob,      444  },
        { SeqPanel::clockDivideSlot, 102, "Clock Divide",      691, 132, 110, 32, VekContStyle::menuField, 92   },
        { SeqPanel::triggerSlot,     105, "Sequencer Trigger", 691,  92, 110, 32, VekContStyle::menuField, 94   },
        { SeqPanel::sequencerOnSlot, 106, "Sequencer",         691,  68, 110, 16, VekContStyle::ledSwitch, 333  },
        { 0,                         107, "Seq 1 Destination",  41,  56, 102, 32, VekContStyle::menuField, 400  },
        { 1,                         108, "Seq 2 Destination",  41, 224, 102, 32, VekContStyle::menuField, 4008 },
        { 2,                         109, "Seq 3 Destination",  41, 390, 102, 32, VekContStyle::menuField, 400  },
        { 3,                         110, "Seq 4 Destination",  41, 550, 102, 32, VekContStyle::menuField, 4010 },
    };

    // Finds a control's table row by slot with a linear search; a slot missing from the table
    // falls back to the first (tempo) row.
    const ControlRow& rowOfSlot (int slot)
    {
        for (const auto& row : controlRows)
            if (row.slot == slot)
                return row;

        return controlRows[0];
    }

    // Each value is truncated after scaling, so at scale 0.5 the rectangle (66, 256, 60, 18)
    // becomes (33, 128, 30, 9).
    juce::Rectangle<int> scaled (int x, int y, int w, int h, float s)
    {
        return { (int) ((float) x * s), (int) ((float) y * s), (int) ((float) w * s), (int) ((float) h * s) };
    }

    std::unique_ptr<VekBut> makeButton (const char* caption, int id)
    {
        auto b = std::make_unique<VekBut> (caption, id, VekButStyle::plain);
        // Gives the button an empty rectangle; placeButton sets its real bounds when setScale
        // runs.
        b->setup (0, 0, 0, 0, false);
        return b;
    }

    void placeButton (VekBut& b, float fontHeight, juce::Rectangle<int> bounds)
    {
        b.fontHeight = fontHeight;
        b.setBounds (bounds);
        b.repaint();
    }
}

SeqPanel::SeqPanel (NuvrelAudioProcessor* processorToUse)
    : processor (processorToUse)
{
    // A rail image that fails to load stays invalid, and paint then skips it.
    leftRail = getSkinImage ("panel_rail_left.png");
    rightRail = getSkinImage ("panel_rail_right.png");

    // Creates every child first, because the listener loop below dereferences each track.
    buildControls();

    for (auto& t : tracks)
        t->addListener (this);

    setSize (pageWidth, pageHeight);
}

// Removes the children from last to first while the unique_ptr members still own them; the members
// then delete the children after this body runs.
SeqPanel::~SeqPanel()
{
    // Detached last first; the members that own them then delete them.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
}

void SeqPanel::buildControls()
{
    programButton = makeButton ("PROGRAM", programPageId);
    addAndMakeVisible (*programButton);

    for (auto& b : editButtons)
    {
        b = makeButton ("Edit", 0);
        addAndMakeVisible (*b);
        b->addChangeListener (this);
    }

    okButton = makeButton ("OK", 0);
    // Added hidden, because OK appears only in the track edit view.
    addChildComponent (*okButton);
    okButton->addChangeListener (this);

    drawModeButton = makeButton ("Draw Mode", 0);
    addAndMakeVisible (*drawModeButton);
    drawModeButton->addChangeListener (this);

    for (const auto& row : controlRows)
    {
        auto c = std::make_unique<VekCont> (processor);
        const auto& state = processor->midiState;
        // Each control's range comes from the processor's MIDI state for its parameter, and each
        // table slot appears once, so all eight entries of `controls` get filled.
        c->setup (row.param, row.caption, row.x, row.y, row.w, row.h,
                  state.getMin (row.param), state.getMax (row.param), row.style, row.displayType);
        c->setBackgroundFill (panelFill);
        addAndMakeVisible (*c);
        controls[(size_t) row.slot] = std::move (c);
    }

    for (int t = 0; t < numTracks; ++t)
    {
        auto track = std::make_unique<SeqClass> (processor, t);
        // Tracks start in the normal-view geometry, stacked one above the other.
        track->setGeometry (trackX, trackY[t], trackW, trackH);
        addAndMakeVisible (*track);
        tracks[(size_t) t] = std::move (track);
    }
}

//==============================================================================
void SeqPanel::setScale (float s)
{
    scale = s;

    for (auto& c : controls)
        c->setScale (s);

    for (auto& t : tracks)
        t->setScale (s);

    // Only the buttons of the current view are repositioned; hidden buttons keep their old bounds
    // until a later setScale call in the other view.
    if (editMode)
    {
        placeButton (*okButton, 13.0f * s, scaled (992, 50, 64, 24, s));
        placeButton (*drawModeButton, 12.0f * s, scaled (992, 16, 64, 24, s));
    }
    else
    {
        placeButton (*programButton, 13.0f * s, scaled (936, 20, 96, 24, s));

        // Each Edit button sits at y 91 + 165 * t, at the same height within every track's panel.
        for (int t = 0; t < numTracks; ++t)
            placeButton (*editButtons[(size_t) t], 11.0f * s, scaled (66, 91 + 165 * t, 60, 18, s));

        placeButton (*drawModeButton, 11.0f * s, scaled (811, 117, 60, 18, s));
    }

    repaint();
}

// Must clear editMode before the final setScale so that setScale lays out the normal-view buttons.
void SeqPanel::showNormalView()
{
    editMode = false;

    auto& onOff = *controls[sequencerOnSlot];
    // Restores the caption that the edit view clears from the on/off control.
    onOff.caption = "Sequencer";
    onOff.repaint();

    // Puts every control back at its table position, which also brings back the destination
    // controls parked off the page.
    for (const auto& row : controlRows)
        controls[(size_t) row.slot]->setPosition (row.x, row.y);

    programButton->setVisible (true);

    for (auto& b : editButtons)
        b->setVisible (true);

    okButton->setVisible (false);

    for (int t = 0; t < numTracks; ++t)
    {
        tracks[(size_t) t]->setGeometry (trackX, trackY[t], trackW, trackH);
        tracks[(size_t) t]->viewMode = SeqClass::normalView;
        tracks[(size_t) t]->repaint();
    }

    // Applies the current scale to the new design positions and button layout.
    setScale (scale);
}

void SeqPanel::showTrackEditView (int track)
{
    // A track number outside 0..3 leaves the page unchanged.
    if (! juce::isPositiveAndBelow (track, numTracks))
        return;

    editedTrack = track;
    editMode = true;

    programButton->setVisible (false);

    for (auto& b : editButtons)
        b->setVisible (false);

    okButton->setVisible (true);

    auto& onOff = *controls[sequencerOnSlot];
    onOff.caption = {};
    onOff.repaint();

    // In the edit view, the four global controls move into the top bar beside the thumbnails.
    controls[tempoSlot]->setPosition (926, 33);
    controls[clockDivideSlot]->setPosition (806, 25);
    controls[triggerSlot]->setPosition (806, 62);
    controls[sequencerOnSlot]->setPosition (91, 40);

    for (int k = 0; k < numTracks; ++k)
    {
        auto& t = *tracks[(size_t) k];
        t.viewMode = SeqClass::thumbnailView;

        if (k == track)
        {
            t.setGeometry (editTrackX, editTrackY, editTrackW, editTrackH);
            t.viewMode = SeqClass::editedView;
        }
        else
        {
            // Thumbnails keep their own slot index, so the edited track's slot stays empty; paint
            // fills that slot with editedSlotFill.
            t.setGeometry (thumbX + k * thumbPitch, thumbY, thumbW, thumbH);
        }

        t.repaint();

        const auto& row = rowOfSlot (k);
        // Shows only the edited track's destination control, at (91, 62); the other three move to
        // offPageX and keep their row's y.
        controls[(size_t) k]->setPosition (k == track ? 91 : offPageX, k == track ? 62 : row.y);
    }

    setScale (scale);
}

//==============================================================================
VekCont* SeqPanel::getControlFor (int paramIndex) const noexcept
{
    // Linear search over the eight rows; returns null for any parameter the page has no control
    // for.
    for (const auto& row : controlRows)
        if (row.param == paramIndex)
            return controls[(size_t) row.slot].get();

    return nullptr;
}

void SeqPanel::setControlValue (VekCont* control, int value)
{
    if (control == nullptr)
        return;

    // The upper bound is never below the lower one, so the limit stays valid even for a degenerate
    // range.
    auto show = [value] (VekCont& c)
    {
        const auto v = juce::jlimit (c.minValue, juce::jmax (c.minValue, c.maxValue), value);
        c.setValueAndText (v, ParDes::getValueText (c.displayType, v));
    };

    show (*control);

    const int param = control->paramIndex;

    // When the given control belongs somewhere else but carries the same parameter, the page's own
    // control is updated too.
    if (auto* own = getControlFor (param); own != nullptr && own != control)
        show (*own);

    // A destination parameter 107..110 maps to track 0..3; the track receives the unclamped value
    // to pick its labelling.
    if (param >= 107 && param <= 110)
        tracks[(size_t) (param - 107)]->setNoteNames (value);
}

void SeqPanel::loadValues()
{
    // When there is no processor or bank, every byte reads as 0, and controls and steps show their
    // lowest value.
    auto* bank = processor != nullptr ? processor->midiState.programBank : nullptr;
    auto byteAt = [bank] (int index) { return bank != nullptr ? (int) bank->getEditByte (index) : 0; };

    // Makes setValueAndText see a change on the next call, because it returns early when the value
    // equals shownValue; every control therefore gets fresh text.
    for (auto& c : controls)
        c->shownValue = -1;

    for (int slot : { (int) tempoSlot, (int) clockDivideSlot, (int) triggerSlot, (int) sequencerOnSlot, 0, 1, 2, 3 })
    {
        auto* c = controls[(size_t) slot].get();
        setControlValue (c, byteAt (c->paramIndex));
    }

    for (int t = 0; t < numTracks; ++t)
    {
        juce::uint8 steps[SeqClass::numSteps];

        for (int s = 0; s < SeqClass::numSteps; ++s)
            steps[s] = (juce::uint8) byteAt (SeqClass::firstStepParameter + SeqClass::numSteps * t + s);

        tracks[(size_t) t]->loadSteps (steps);
    }
}

//==============================================================================
juce::PopupMenu SeqPanel::buildDrawModeMenu() const
{
    // The page always writes the same draw mode and quantize setting to all four tracks, so track
    // 0 decides the ticks.
    const auto& first = *tracks[0];
    juce::PopupMenu menu;
    menu.addItem (slidersItem, "Sliders", true, first.drawMode == SeqClass::sliderMode);
    menu.addItem (penItem, "Pen", true, first.drawMode == SeqClass::penMode);
    menu.addSeparator();
    menu.addItem (quantizeItem, "Quantize", true, first.quantize);
    return menu;
}

void SeqPanel::showDrawModeMenu()
{
    // The menu runs asynchronously; the SafePointer makes the callback do nothing if the page has
    // been deleted before a choice arrives.
    juce::Component::SafePointer<SeqPanel> safe (this);
    MenuHelper::showMenuAsync (buildDrawModeMenu(),
                               juce::PopupMenu::Options().withTargetComponent (drawModeButton.get()),
                               this,
                               [safe] (int id)
                               {
                                   if (safe != nullptr)
                                       safe->applyDrawModeChoice (id);
                               });
}

void SeqPanel::applyDrawModeChoice (int itemId)
{
    switch (itemId)
    {
        case slidersItem:
        case penItem:
            for (auto& t : tracks)
                t->drawMode = itemId == penItem ? SeqClass::penMode : SeqClass::sliderMode;
            break;

        case quantizeItem:
        {
            // Quantize flips relative to track 0 and then gets the same state on every track.
            const bool on = ! tracks[0]->quantize;
            for (auto& t : tracks)
                t->quantize = on;
            break;
        }

        default:
            break;
    }
}

//==============================================================================
void SeqPanel::seqClassEvent (int code, int track)
{
    // Only edit requests are handled; any other code is ignored.
    if (code != SeqClass::editRequestCode)
        return;

    changeCode = seqEditTrackAsked;
    changeValue = track;
    sendChangeMessage();
}

void SeqPanel::vekButChanged (VekBut* source)
{
    if (source == nullptr)
        return;

    // The page returns to its normal view before the change message goes out.
    if (source == okButton.get())
    {
        showNormalView();
        changeCode = seqNormalViewBack;
        sendChangeMessage();
        return;
    }

    if (source == drawModeButton.get())
    {
        showDrawModeMenu();
        return;
    }

    for (int t = 0; t < numTracks; ++t)
    {
        if (source == editButtons[(size_t) t].get())
        {
            // The Edit button goes through the track's requestEdit, which comes back to this page
            // through seqClassEvent as change code 501.
            tracks[(size_t) t]->requestEdit();
            return;
        }
    }
}

//==============================================================================
void SeqPanel::paint (juce::Graphics& g)
{
    const float s = scale;
    g.fillAll (pageFill);

    auto panel = [&] (float x, float y, float w, float h, float corner, float outlineWidth, juce::Colour outline)
    {
        const juce::Rectangle<float> r (x, y, w, h);
        g.setColour (panelFill);
        g.fillRoundedRectangle (r, corner);
        g.setColour (outline);
        g.drawRoundedRectangle (r, corner, outlineWidth);
    };

    g.setColour (juce::Colours::white);

    if (! editMode)
    {
        // In the normal view, the first panel is wider (850) than the other three (660) so that it
        // also covers the global controls at the right.
        panel (34 * s, 1.0f, 850 * s, 158 * s, 2 * s, s, panelOutline);

        for (int t = 1; t < numTracks; ++t)
            panel (34 * s, (float) (1 + 165 * t) * s, 660 * s, 158 * s, 2 * s, s, panelOutline);

        g.setColour (juce::Colours::white);
        g.setFont (arialFont (14 * s, juce::Font::bold));

        for (int t = 0; t < numTracks; ++t)
            g.drawSingleLineText ("SEQUENCER  " + juce::String (t + 1), (int) (47 * s), (int) ((float) (18 + 165 * t) * s));
    }
    else
    {
        panel (78 * s, 2.0f, 992 * s, 84 * s, 10 * s, 2 * s, juce::Colours::black);
        panel (78 * s, 95 * s, 992 * s, 532 * s, 10 * s, 2 * s, juce::Colours::black);

        g.setColour (editedSlotFill);
        // Marks the slot in the thumbnail row that the edited track's thumbnail would occupy.
        g.fillRect (juce::Rectangle<float> ((float) (thumbX + editedTrack * thumbPitch) * s, 20 * s, 136 * s, 58 * s));

        g.setColour (juce::Colours::white);
        g.setFont (arialFont (14 * s, juce::Font::bold));
        g.drawSingleLineText ("SEQUENCER  " + juce::String (editedTrack + 1), (int) (91 * s), (int) (18 * s));

        g.setFont (arialFont (11 * s));

        for (int k = 0; k < numTracks; ++k)
            g.drawSingleLineText ("SEQUENCER " + juce::String (k + 1),
                                  (int) ((float) (thumbX + k * thumbPitch + 30) * s), (int) (16 * s));
    }

    // The rails are drawn only at scale 0.5 or more, with the 33 x 682 source stretched to 28 * s
    // by 700 * s.
    if (s >= 0.5f)
    {
        const int railW = (int) (28 * s), railH = (int) (700 * s);

        if (leftRail.isValid())
            g.drawImage (leftRail, 0, 0, railW, railH, 0, 0, 33, 682);

        if (rightRail.isValid())
            g.drawImage (rightRail, getWidth() - railW, 0, railW, railH, 0, 0, 33, 682);
    }
}
