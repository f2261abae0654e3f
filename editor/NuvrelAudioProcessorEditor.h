#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "editor/ClickFocus.h"
#include "editor/EmbedderFocus.h"
#include "editor/XEventDrain.h"

class NuvrelAudioProcessor;
class MainComp;

// The window the host opens: size limits with the design's aspect ratio, a
// resize corner and a tooltip window; MainComp fills all of it.
class NuvrelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener
{
public:
    static constexpr int designWidth = 1191;
    static constexpr int designHeight = 700;
    static constexpr int minWidth = 452, maxWidth = 1429;
    static constexpr int minHeight = 150, maxHeight = 1046;

    explicit NuvrelAudioProcessorEditor (NuvrelAudioProcessor* processor);
    ~NuvrelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // The size the editor takes for a wanted width: within the limits and at
    // the design's aspect ratio, so every page (the keyboard strip included)
    // stays in view.
    static juce::Rectangle<int> sizeForWidth (int width);

    MainComp* getMainComp() const noexcept { return mainComp.get(); }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }

private:
    NuvrelAudioProcessor& owner;
    juce::ComponentBoundsConstrainer constrainer;
    juce::TooltipWindow tooltipWindow;

    // Typing reaches the text field or keyboard player the user clicked into,
    // here and in the library window.
    juce::SharedResourcePointer<ClickFocus> clickFocus;

    // A click or key already read from the display is handled at once, not
    // when the mouse next moves (menus, pages and the library window alike).
    juce::SharedResourcePointer<XEventDrain> xEventDrain;
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;

    // A click into a text field or the keyboard player keeps the keys from
    // the host's own window.
    // Declared last: it stops listening before any part of the editor goes.
    std::unique_ptr<EmbedderFocus> embedderFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NuvrelAudioProcessorEditor)
};
