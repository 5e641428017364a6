#pragma once
// Platform-internal: lookup of the registered resource tables.
#include "platform/resources.h"

namespace layer {
const MENU_RESOURCE* FindMenuResource(HINSTANCE instance, WORD id);
const ACCELERATOR_RESOURCE* FindAcceleratorResource(HINSTANCE instance, WORD id);
void ResetResources();
}  // namespace layer
