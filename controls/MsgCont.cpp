#include "MsgCont.h"

#include "SkinFonts.h"

namespace
{
    constexpr int boxWidthPixels = 460;
    constexpr int oneLineBoxHeight = 100;
    constexpr int textTop = 10;              // the text's top inside the box
    constexpr int textMargin = 10;           // free on each side of the text's lines
    constexpr int oneLineTextHeight = 24;
    constexpr int belowText = 76;            // box height beyond the text: the buttons and margins
    constexpr int buttonsFromBottom = 36;
    constexpr int editorMargin = 10;         // kept free above and below a box that grew

    float widthOf (const juce::Font& font, const juce::String& text)
    {
        return font.getStringWidthFloat (text);
    }

    // The longest start of word that fits, ending after a folder separator
    // when one lies inside it; at least one character, so the loop ends.
    int fittingPrefixLength (const juce::String& word, const juce::Font& font, float maxWidth)
    {
        int fits = 1;
        while (fits < word.length() && widthOf (font, word.substring (0, fits + 1)) <= maxWidth)
            ++fits;

        const auto separator = juce::jmax (word.substring (0, fits).lastIndexOfChar ('/'),
                                           word.substring (0, fits).lastIndexOfChar ('\\'));
        return separator > 0 ? separator + 1 : fits;
    }
}

juce::StringArray MsgCont::wrapLines (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::StringArray lines;

    for (const auto& paragraph : juce::StringArray::fromLines (text))
    {
        auto words = juce::StringArray::fromTokens (paragraph, " \t", "");
        words.removeEmptyStrings();
        juce::String line;

        for (auto word : words)
        {
            const auto joined = line.isEmpty() ? word : line + " " + word;

            if (widthOf (font, joined) <= maxWidth)
            {
                line = joined;
                continue;
            }

            if (line.isNotEmpty())
                lines.add (line);

            while (widthOf (font, word) > maxWidth)
            {
                const auto cut = fittingPrefixLength (word, font, maxWidth);
                lines.add (word.substring (0, cut));
                word = word.substring (cut);
            }

            line = word;
        }

        lines.add (line);
    }

    return lines;
}

MsgCont::MsgCont (const juce::String& text, int width, int height)
{
    // An editor narrower than the box (its smallest width) gets a box its width.
    boxWidth = juce::jmin (boxWidthPixels, width);
    boxX = (width - boxWidth) / 2;

    const auto font = arialFont (18.0f);
    const auto lines = wrapLines (text, font, (float) (boxWidth - 2 * textMargin));

    // The label draws one line per font height; a line of room beyond the
    // last keeps the one-line box at its 24-pixel text row.
    const int wantedTextHeight = juce::jmax (oneLineTextHeight, (int) std::ceil (font.getHeight() * (float) lines.size()) + 6);
    const int roomyHeight = juce::jmax (oneLineBoxHeight, height - 2 * editorMargin);
    boxHeight = juce::jmin (wantedTextHeight + belowText, roomyHeight);
    boxY = (height - boxHeight) / 2;

    const int bx = boxX;
    const int by = boxY;
    const int buttonsY = by + boxHeight - buttonsFromBottom;

    cancelButton = std::make_unique<VekBut> ("CANCEL", cancelId, VekButStyle::grey);
    addAndMakeVisible (*cancelButton);
    cancelButton->setup (bx + boxWidth - 180, buttonsY, 60, 24, true);

    okButton = std::make_unique<VekBut> ("OK", okId, VekButStyle::grey);
    addAndMakeVisible (*okButton);
    okButton->setup (bx + boxWidth - 92, buttonsY, 60, 24, true);

    textLabel = std::make_unique<juce::Label> (juce::String(), lines.joinIntoString ("\n"));
    textLabel->setFont (font);
    textLabel->setJustificationType (juce::Justification::centred);
    textLabel->setEditable (false, false, false);
    textLabel->setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    addAndMakeVisible (*textLabel);
    textLabel->setBounds (bx, by + textTop, boxWidth, boxHeight - belowText);

    setBounds (0, 0, width, height);
    cancelButton->setVisible (false);
}

MsgCont::~MsgCont() = default;

void MsgCont::paint (juce::Graphics& g)
{
    const auto box = juce::Rectangle<int> (boxX, boxY, boxWidth, boxHeight).toFloat();

    g.fillAll (juce::Colour (0x55000000));

    g.setColour (juce::Colour (0x56000000));
    g.fillRoundedRectangle (box.translated (10.0f, 10.0f), 10.0f);

    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (box, 10.0f);

    g.setColour (juce::Colour (0xff777777));
    g.drawRoundedRectangle (box, 10.0f, 2.0f);
}
