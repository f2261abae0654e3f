#include "SkinArt.h"

// Buttons and the top bar.

std::vector<skingen::SkinImage> skingen::buttonImages()
{
    return {};
}
