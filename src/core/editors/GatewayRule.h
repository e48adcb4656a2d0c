#pragma once
// Whether the device can reach its default gateway: a gateway is reached directly, so it must lie in the
// subnet that the address and mask give. A gateway outside it is allowed (the device may sit behind
// unusual routing) but deserves a warning.
#include "ParGenSettings.h"

namespace ordinor {

// True when the gateway is enabled, every octet of the address, mask and gateway passes its range check,
// and the gateway's network part (under the mask) differs from the address's.
bool Gateway_Outside_Subnet(const ParGenSettings& settings);

} // namespace ordinor
