#include "SkinArt.h"

// Editor pages and panels.

std::vector<skingen::SkinImage> skingen::panelImages()
{
    return {};
}
