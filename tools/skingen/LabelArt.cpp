#include "SkinArt.h"

// Labels, indicators, small dialogs and sliders.

std::vector<skingen::SkinImage> skingen::labelImages()
{
    return {};
}
