#include "VekBut.h"

#include "SkinFonts.h"

namespace
{
    struct InnerLook
    {
        juce::Colour colour;
        int top;           // inner button's y relative to the VekBut
        int extraHeight;   // added to the VekBut's height
        juce::Colour caption;
        float fontHeight;
    };

    // The orange looks overhang by 3 rows at top and bottom so the VekBut's
    // bounds cut off the inner button's rounded ends; the grey look overhangs
    // by 5 rows at the top and stops 2 rows short of the bottom, leaving a strip
    // that the VekBut itself answers.
    InnerLook innerLookFor (int style)
    {
        if (style == (int) VekButStyle::grey)
            return { juce::Colour (0xff5a6163), -5, 3, juce::Colour (0xffffffff), 13.0f };

        return { juce::Colour (0xffc87003), -3, 6, juce::Colour (0xff000000), 12.0f };
    }
}

VekBut::VekBut (const juce::String& captionToUse, int idToUse, VekButStyle styleToUse)
    : caption (captionToUse),
      id (idToUse),
      style ((int) styleToUse)
{
}

VekBut::~VekBut()
{
    if (innerButton != nullptr)
        innerButton->removeListener (this);
}

bool VekBut::hasInnerButton() const noexcept
{
    return style == (int) VekButStyle::orangeTab
        || style == (int) VekButStyle::orange
        || style == (int) VekButStyle::grey;
}

bool VekBut::firesOnOwnMouseDown() const noexcept
{
    return style != (int) VekButStyle::orangeTab && style != (int) VekButStyle::orange;
}

void VekBut::setup (int x, int y, int w, int h, bool applyBounds)
{
    if (hasInnerButton())
    {
        const auto look = innerLookFor (style);

        if (innerButton == nullptr)
        {
            innerButton = std::make_unique<juce::TextButton>();
            innerButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
            innerButton->addListener (this);
            addAndMakeVisible (*innerButton);
        }

        innerButton->setColour (juce::TextButton::buttonColourId, look.colour);
        innerButton->setBounds (0, look.top, w, h + look.extraHeight);

        captionColour = look.caption;
        pressedCaptionColour = look.caption;
        fontHeight = look.fontHeight;
    }
    else
    {
        captionColour = juce::Colour (0xffffffff);
        pressedCaptionColour = juce::Colour (0xffffffff);
        fontHeight = 13.0f;
        normalColour = juce::Colour (0xff202d31);
        pressedColour = juce::Colour (0xff040405);
        upperEdgeColour = juce::Colour (0xff000000);
        lowerEdgeColour = juce::Colour (0xff000000);
    }

    if (applyBounds)
        setBounds (x, y, w, h);

    repaint();
}

void VekBut::addListener (vekbutListener* listener)
{
    listeners.add (listener);
}

void VekBut::addChangeListener (vekbutChangeListener* listener)
{
    changeListeners.add (listener);
}

bool VekBut::notifyListeners()
{
    if (! changeListeners.call (this, [this] (vekbutChangeListener& l) { l.vekButChanged (this); }))
        return false;

    // Copied first: a listener that deletes this button must not read a dead member.
    const auto buttonId = id;
    return listeners.call (this, [buttonId] (vekbutListener& l) { l.buttonPressed (buttonId); });
}

void VekBut::mouseDown (const juce::MouseEvent&)
{
    if (! firesOnOwnMouseDown())
        return;

    pressed = true;

    if (notifyListeners())
        repaint();
}

void VekBut::mouseUp (const juce::MouseEvent&)
{
    if (! firesOnOwnMouseDown())
        return;

    pressed = false;
    repaint();
}

void VekBut::paint (juce::Graphics& g)
{
    if (style != (int) VekButStyle::plain)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    // One-pixel edges along the outer ring, corners left open.
    auto drawEdges = [&] (juce::Colour topLeft, juce::Colour bottomRight)
    {
        g.setColour (topLeft);
        g.fillRect (1, 0, w - 2, 1);
        g.fillRect (0, 1, 1, h - 2);
        g.setColour (bottomRight);
        g.fillRect (1, h - 1, w - 2, 1);
        g.fillRect (w - 1, 1, 1, h - 2);
    };

    g.setFont (arialFont (fontHeight));

    if (pressed)
    {
        g.setColour (pressedColour);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
        drawEdges (lowerEdgeColour, upperEdgeColour);

        // The caption sinks one pixel right and down with the button.
        g.setColour (pressedCaptionColour);
        g.drawText (caption, 1, 1, w, h, juce::Justification::centred, false);
    }
    else
    {
        g.setColour (normalColour);
        g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 1.0f);

        g.setColour (captionColour);
        g.drawText (caption, 0, 0, w, h, juce::Justification::centred, false);
        drawEdges (upperEdgeColour, lowerEdgeColour);
    }
}

void VekBut::paintOverChildren (juce::Graphics& g)
{
    if (! hasInnerButton())
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    g.setFont (arialFont (fontHeight));
    g.setColour (captionColour);
    g.drawText (caption, 0, 0, w, h, juce::Justification::centred, false);

    // The tab's cut-off inner button gets a hard black bottom edge.
    if (style == (int) VekButStyle::orangeTab)
    {
        g.setColour (juce::Colour (0xff000000));
        g.fillRect (0, h - 1, w, 1);
    }
}

void VekBut::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == innerButton.get())
        notifyListeners();
}
