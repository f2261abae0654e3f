#pragma once

#include "controls/ControlListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class NuvrelAudioProcessor;

// A track that is shown as a thumbnail asks its page to show it in the edit view.
class SeqClassListener
{
public:
    virtual ~SeqClassListener() = default;

    // code 69 (SeqClass::editRequestCode) with the track's number 0..3.
    virtual void seqClassEvent (int code, int track) = 0;
};

// One track of the synth's four-track, sixteen-step sequencer: sixteen
// columns, each with a header box that cycles the step between its value,
// "RST" (126) and "OFF" (127), and a bar whose height is the step value.
// Every edit goes straight to the processor as program parameter
// 120 + 16 * track + step; the display follows when the parameterChanged
// event comes back through setStepValue (the wheel also updates it at once).
class SeqClass : public juce::Component
{
public:
    static constexpr int numSteps = 16;
    static constexpr int firstStepParameter = 120;
    static constexpr int editRequestCode = 69;
    static constexpr int resetValue = 126;    // "RST"
    static constexpr int offValue = 127;      // "OFF"
    static constexpr int highestDragValue = 125;

    // View modes.
    static constexpr int normalView = 0;
    static constexpr int editedView = 1;      // the large track of the edit view
    static constexpr int thumbnailView = 2;

    // Draw modes.
    static constexpr int sliderMode = 0;
    static constexpr int penMode = 1;

    SeqClass (NuvrelAudioProcessor* processor, int track);
    ~SeqClass() override;

    void addListener (SeqClassListener* listener);

    // Base rectangle in the 1191-pixel design; the current scale is applied.
    void setGeometry (int x, int y, int w, int h);
    void setScale (float s);

    // Shows an arriving value (limited to 0..127); repaints only that column.
    void setStepValue (int step, int value);

    // Shows the track's 16 bytes of the edit buffer (bytes above 127 show "OFF").
    void loadSteps (const juce::uint8* sixteenBytes);

    // Value labels show note names while the destination is an oscillator
    // frequency (1, 2 or 3).
    void setNoteNames (int destination);

    // Tells every listener, last added first: seqClassEvent (69, track).
    void requestEdit();

    // The highest value the synth takes on this track's steps: 127 ("OFF")
    // on track 1 only, 126 ("RST") on tracks 2 to 4.
    int getMaxValue() const noexcept;

    // The step whose column strictly contains x, or -1.
    int stepAt (float x) const noexcept;

    // Quarter-tone note name: "C0" for 0, "C+1" for 25, "D+5" for 125.
    static juce::String noteName (int value);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    NuvrelAudioProcessor* processor = nullptr;

    juce::CriticalSection listenerLock;
    ListenerArray<SeqClassListener> listeners { listenerLock };

    std::array<int, numSteps> shownValues {};
    std::array<juce::String, numSteps> valueTexts;
    bool showNoteNames = false;
    bool quantize = false;                  // written by the page, same on all four tracks
    int drawMode = sliderMode;              // written by the page, same on all four tracks
    int track = 0;
    int currentStep = -1;
    int viewMode = normalView;              // written by the page
    float scale = 1.0f;
    juce::Image background;
    float scaledX = 0, scaledY = 0, W = 0, H = 0;
    int baseX = 0, baseY = 0, baseW = 0, baseH = 0;
    int stepWidth = 0;
    bool dragging = false;
    std::array<int, numSteps> savedValues {};   // value before a header click switched to "RST"
    std::array<int, numSteps> currentValues {}; // the step's value as last sent, received or loaded
    float xUnit = 0, yUnit = 0;
    std::array<int, numSteps> sendValues {};    // value last handed to the processor

private:
    int quantized (int value) const noexcept;
    void sendStep (int step, int value, bool endGestureNow);
    void repaintStep (int step);
    void clickHeader (int step);
    void paintGrid (juce::Graphics&) const;
    void paintHeaderBox (juce::Graphics&, juce::Rectangle<int> box, int value) const;
    void paintValueLabel (juce::Graphics&, juce::Rectangle<int> box, const juce::String& text) const;
    juce::String textFor (int value) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqClass)
};
