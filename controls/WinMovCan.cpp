#include "WinMovCan.h"

#include "SkinImages.h"

WinMovCan::WinMovCan()
    : toolImage (getSkinImage ("win_tools.png"))
{
    setSize (17, 30);
}

void WinMovCan::notifyListeners (int toolCode)
{
    // A listener may close the window this button sits in.
    listeners.call (this, [this, toolCode] (winToolListener& l) { l.winToolClicked (this, toolCode); });
}

void WinMovCan::mouseUp (const juce::MouseEvent&)
{
    notifyListeners (closeTool);
}

void WinMovCan::paint (juce::Graphics& g)
{
    g.drawImage (toolImage, 0, 0, 17, 15, 36, 0, 17, 15);
}
