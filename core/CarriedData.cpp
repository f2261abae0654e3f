/*
 * Hands out the two resources embedded at build time as byte pointers. The static_asserts fail the
 * build unless each resource has exactly the size its constant names, so readers can take those
 * lengths without checking.
 */
#include "core/CarriedData.h"

#include "TarsivoResources.h"

static_assert (TarsivoResources::DefaultEditBufferDump_syxSize == defaultEditBufferDumpSize,
               "resources/data/DefaultEditBufferDump.syx must be one edit-buffer dump");
static_assert (TarsivoResources::FactoryBankImage_binSize == factoryBankImageSize,
               "resources/data/FactoryBankImage.bin must hold the head, three banks and the trail");

const uint8_t* getDefaultEditBufferDump() noexcept
{
    return reinterpret_cast<const uint8_t*> (TarsivoResources::DefaultEditBufferDump_syx);
}

const uint8_t* getFactoryBankImage() noexcept
{
    return reinterpret_cast<const uint8_t*> (TarsivoResources::FactoryBankImage_bin);
}
