#pragma once

#include "editor/Envel.h"
#include "editor/FrontPanelLayout.h"
#include "editor/PanelParts.h"
#include "editor/VekCont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class NuvrelAudioProcessor;
class LCD_Comp;
class VekBut;

// The front panel: a control for every front-panel program parameter, three
// envelope graphs, the program display and the "SEQUENCER" button, in ten
// sections on a 1191 x 700 design that setScale fits to the editor.
//
// MainComp feeds it every value that changes (setControlValue), switches its
// controls off while a section pop-up is open (setControlsEnabled) and, on its
// change message, opens the pop-up of section changeCode - 100. A right-click
// on a section, on one of its controls or on an envelope graph asks for that.
class EditorPanel : public juce::Component,
                    public VekContListener,
                    public juce::ChangeListener,
                    public juce::ChangeBroadcaster
{
public:
    static constexpr int sequencerButtonId = 98;
    static constexpr int sectionCount = FrontPanelLayout::numSections;

    explicit EditorPanel (NuvrelAudioProcessor* processor);
    ~EditorPanel() override;

    // s: editor width / 1191 (or that times 456/1191 for the sequencer page's inset).
    void setScale (float s);

    // Shows a value on one of this panel's controls, with its text, and moves
    // the envelope graph stage that the control stands for.
    void setControlValue (VekCont* control, int value);

    void setControlsEnabled (bool on);

    // The control of a parameter number 0..114, or null.
    VekCont* getControl (int param) const noexcept;

    // The section frame picture (a nine-slice border) around a section's area.
    static void drawSectionFrame (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> area, float scale);

    //==============================================================================
    void vekContEvent (int eventCode, int paramIndex, int group) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    //==============================================================================
    NuvrelAudioProcessor* processor;
    juce::Image leftRail, rightRail, largePicture, smallPicture, sectionFrame;
    VekBut* sequencerButton = nullptr;
    LCD_Comp* lcd = nullptr;
    float scale = 1.0f;
    juce::OwnedArray<VekCont> controls;     // index = parameter number 0..114
    int changeCode = 0;                     // EditorSectionCode of the last change message
    Envel* filterGraph = nullptr;
    Envel* ampGraph = nullptr;
    Envel* env3Graph = nullptr;
    std::array<int, sectionCount> sectionX {}, sectionY {}, sectionWidth {}, sectionHeight {};
    juce::StringArray sectionCaptions;

private:
    void paintBackground (juce::Graphics& g);
    void requestSection (int section);
    PanelParts::Graphs graphs() const noexcept;
    Envel* graph (int index) const noexcept;

    // The page behind the controls changes only with its size and scale; it is
    // drawn once into this picture, because painting it under 115 opaque
    // controls (whose areas the clip leaves out) costs far more than a copy.
    juce::Image backgroundCache;
    float cachedScale = 0.0f, cachedPixelScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
