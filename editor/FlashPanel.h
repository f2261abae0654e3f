#pragma once

#include "editor/Envel.h"
#include "editor/FrontPanelLayout.h"
#include "editor/PanelParts.h"
#include "editor/VekCont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class NuvrelAudioProcessor;

// The pop-up of one front-panel section, 1.5 times enlarged on a panel of its
// own, centred across the editor and 100 pixels below its top, over a darkened
// view of the editor. It holds its own full set of controls (built from the
// front panel's layout table) and its own three envelope graphs.
//
// MainComp builds it hidden; to open it: setControlsActive (true),
// showSection (section, editor width), values for the section's controls
// (updateValue), then bring it to the front and make it visible. A press
// outside the section's panel sends a change message (no code): MainComp then
// hides it and calls setControlsActive (false).
class FlashPanel : public juce::Component,
                   public VekContListener,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster
{
public:
    static constexpr int sectionCount = FrontPanelLayout::numSections;
    static constexpr float panelScale = 1.5f;

    explicit FlashPanel (NuvrelAudioProcessor* processor);
    ~FlashPanel() override;

    // Section 0..9; anything else changes nothing. The panel is placed for an
    // editor of that width; the pop-up also takes its parent's size, so the
    // whole editor is darkened.
    void showSection (int section, int editorWidth);

    void setControlsActive (bool on);

    // As EditorPanel::setControlValue, with this panel's graphs.
    void setControlValue (VekCont* control, int value);

    // setControlValue, only when the control is one of the section on show.
    void updateValue (VekCont* control, int value);

    // The control of a parameter number 0..114, or null.
    VekCont* getControl (int param) const noexcept;

    // The section's panel in this component's pixels.
    juce::Rectangle<float> getPanelArea() const noexcept;

    //==============================================================================
    void vekContEvent (int eventCode, int paramIndex, int group) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    NuvrelAudioProcessor* processor;
    float scale = panelScale;
    juce::Array<int> shownControls;     // parameter numbers on show, in order
    int currentSection = 0;
    int panelX = 10, panelY = 10;
    juce::OwnedArray<VekCont> controls; // index = parameter number 0..114
    Envel* filterGraph = nullptr;
    Envel* ampGraph = nullptr;
    Envel* env3Graph = nullptr;
    std::array<int, sectionCount> sectionX {}, sectionY {}, sectionWidth {}, sectionHeight {};
    juce::StringArray sectionCaptions;
    juce::Image sectionFrame;

    // Each control's place inside its section's frame: base x, layout y.
    std::array<int, FrontPanelLayout::numControls> frameX {}, frameY {};

private:
    void prepareSections();
    PanelParts::Graphs graphs() const noexcept;
    Envel* graph (int index) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashPanel)
};
