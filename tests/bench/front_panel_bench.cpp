/*
 * Every benchmark sets up a JUCE GUI initialiser and paints into the same cleared software image,
 * sized like the editor. The editor and panel benchmarks use a processor on memory MIDI ports
 * inside a temporary settings folder. The open benchmarks time construction plus the first paint
 * and pause timing while the component is destroyed. The repaint benchmarks give every control a
 * new value, then paint the whole component. The slider baseline for opening takes its size from a
 * count of VekCont components in a freshly built editor.
 */
#include <benchmark/benchmark.h>

#include "core/NuvrelAudioProcessor.h"
#include "core/SettingsFiles.h"
#include "editor/EditorPanel.h"
#include "editor/VekCont.h"
#include "support/MemoryMidiPorts.h"
#include "support/TempSettingsFolder.h"

#include <memory>

// The editor's cost against plain JUCE: opening the whole editor up to its
// first paint, and redrawing the front panel when a new edit buffer arrives,
// each beside a plain component with as many juce::Sliders as the editor has
// parameter controls.
namespace
{
    constexpr int editorWidth = 1191, editorHeight = 700;

    // A software ARGB image is created cleared, so painting does not depend on a native renderer.
    // Each benchmark makes one and reuses it every iteration.
    juce::Image canvas()
    {
        return { juce::Image::ARGB, editorWidth, editorHeight, true, juce::SoftwareImageType() };
    }

    // Walks the whole tree recursively, and the root counts too if it is a VekCont. A root with
    // two children that are each a VekCont gives 2.
    int countParameterControls (juce::Component& root)
    {
        int n = dynamic_cast<VekCont*> (&root) != nullptr ? 1 : 0;
        for (auto* child : root.getChildren())
            n += countParameterControls (*child);
        return n;
    }

    // The baseline: one plain component holding n rotary sliders in a grid.
    struct SliderPage final : juce::Component
    {
        explicit SliderPage (int n)
        {
            for (int i = 0; i < n; ++i)
            {
                auto* s = sliders.add (new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow));
                s->setRange (0.0, 127.0, 1.0);
                addAndMakeVisible (s);
            }
            setSize (editorWidth, editorHeight);
        }

        void resized() override
        {
            // 18 columns of 65 px take 1170 px of the 1191 px width. The y position wraps modulo
            // 700, so slider 198 (row 11, 704 px) lands at y = 4 over the first row.
            const int columns = 18;
            for (int i = 0; i < sliders.size(); ++i)
                sliders[i]->setBounds ((i % columns) * 65, (i / columns) * 64 % editorHeight, 65, 64);
        }

        juce::OwnedArray<juce::Slider> sliders;
    };

    int editorControlCount()
    {
        // Builds a throwaway processor and editor only to count them. It is called before the
        // timing loop, and everything is destroyed on return.
        TempSettingsFolder settings;
        NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        return countParameterControls (*editor);
    }
}

static void BM_EditorOpenToFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempSettingsFolder settings;
    NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
    auto image = canvas();

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        // Destruction is kept out of the measured time, so only opening and the first paint are
        // counted.
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpenToFirstPaint)->Unit (benchmark::kMillisecond);

static void BM_PlainSliderPageOpenToFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int n = editorControlCount();
    // The slider count shows in the output, so the baseline's size can be checked against the
    // editor.
    state.counters["sliders"] = n;
    auto image = canvas();

    for (auto _ : state)
    {
        auto page = std::make_unique<SliderPage> (n);
        {
            juce::Graphics g (image);
            page->paintEntireComponent (g, true);
        }
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_PlainSliderPageOpenToFirstPaint)->Unit (benchmark::kMillisecond);

static void BM_FrontPanelRepaintAfterNewEditBuffer (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempSettingsFolder settings;
    NuvrelAudioProcessor processor (std::make_unique<MemoryDeviceProvider>(), false);
    EditorPanel panel (&processor);
    auto image = canvas();
    auto& bank = processor.getProgramBank();
    int round = 0;

    for (auto _ : state)
    {
        // What MainComp does on editBufferChanged: every control forgets its
        // value and takes the new one, then the page repaints.
        ++round;
        // Adding round gives every control a different value each iteration, kept within 0..127.
        // For example, a byte of 120 in round 10 gives 130 % 128 = 2.
        for (int i = 0; i < FrontPanelLayout::numControls; ++i)
        {
            auto* c = panel.controls[i];
            c->shownValue = -1;
            panel.setControlValue (c, (bank.getEditByte (i) + round) % 128);
        }

        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_FrontPanelRepaintAfterNewEditBuffer)->Unit (benchmark::kMillisecond);

static void BM_PlainSliderPageRepaintAfterNewValues (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // This baseline uses FrontPanelLayout::numControls, the same number of controls the panel loop
    // updates.
    SliderPage page (FrontPanelLayout::numControls);
    auto image = canvas();
    int round = 0;

    for (auto _ : state)
    {
        ++round;
        for (int i = 0; i < page.sliders.size(); ++i)
            page.sliders[i]->setValue ((i + round) % 128, juce::dontSendNotification);

        juce::Graphics g (image);
        page.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_PlainSliderPageRepaintAfterNewValues)->Unit (benchmark::kMillisecond);
