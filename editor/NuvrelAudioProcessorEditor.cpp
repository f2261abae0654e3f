/*
 * Sets up the plugin window the host opens, with MainComp filling all of it. One constrainer holds
 * the size limits and the fixed aspect ratio, and both the resize corner and the host's own
 * resizing go through it. The first size comes from the width the processor stored, and every
 * later resize writes the size back into the processor, so a new editor opens at the last size.
 */
#include "NuvrelAudioProcessorEditor.h"

#include "core/MenuHelper.h"
#include "core/NuvrelAudioProcessor.h"
#include "editor/MainComp.h"

namespace
{
    // With the 1191 by 700 design this ratio is about 1.701. sizeForWidth and the constrainer both
    // use it.
    constexpr double aspectRatio = (double) NuvrelAudioProcessorEditor::designWidth
                                 / (double) NuvrelAudioProcessorEditor::designHeight;

    // Tips show sooner in the VST2 library, whose hosts keep the mouse moving less.
    int tooltipDelayMs (const NuvrelAudioProcessor& p) { return p.isVst2() ? 200 : 700; }
}

NuvrelAudioProcessorEditor::NuvrelAudioProcessorEditor (NuvrelAudioProcessor* p)
    : juce::AudioProcessorEditor (p),
      owner (*p),
      tooltipWindow (nullptr, tooltipDelayMs (*p))
{
    mainComp = std::make_unique<MainComp> (p);
    mainComp->setVisible (true);
    addChildComponent (mainComp.get());
    // Placeholder bounds only: setSize below calls resized, which gives MainComp the whole window.
    mainComp->setBounds (0, 0, 10, 10);

    constrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    constrainer.setFixedAspectRatio (aspectRatio);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (resizeCorner.get());

    // The host's own resizing goes through the same limits and ratio.
    setConstrainer (&constrainer);

    const auto size = sizeForWidth (owner.lastUIWidth);
    setSize (size.getWidth(), size.getHeight());

    // The check reads mainComp, so it only works while mainComp exists; the destructor resets
    // embedderFocus before mainComp.
    embedderFocus = std::make_unique<EmbedderFocus> (*this, [this] (const juce::Component& window)
    {
        return mainComp != nullptr && mainComp->isOwnLibraryWindow (window);
    });
}

NuvrelAudioProcessorEditor::~NuvrelAudioProcessorEditor()
{
    // Its menus close first, while every page they belong to is still here.
    MenuHelper::closeMenusIn (*this);

    embedderFocus.reset();
    // The constrainer is unhooked before the corner that points at it is destroyed.
    setConstrainer (nullptr);
    resizeCorner.reset();
    mainComp.reset();
}

juce::Rectangle<int> NuvrelAudioProcessorEditor::sizeForWidth (int width)
{
    // For example, 2000 becomes 1429 and then 840 high, and 100 becomes 452 and then 266 high.
    // Across 452..1429 the height stays inside 150..1046, so the width limits are the ones that
    // act.
    const int w = juce::jlimit (minWidth, maxWidth, width);
    const int h = juce::jlimit (minHeight, maxHeight, juce::roundToInt ((double) w / aspectRatio));
    return { w, h };
}

void NuvrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void NuvrelAudioProcessorEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (mainComp != nullptr)
        mainComp->setBounds (0, 0, w, h);

    // A 16-pixel square in the bottom-right corner, placed after MainComp so it sits above it.
    if (resizeCorner != nullptr)
        resizeCorner->setBounds (w - 16, h - 16, 16, 16);

    owner.lastUIWidth = w;
    owner.lastUIHeight = h;
}
