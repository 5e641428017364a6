#pragma once
// Platform-internal: what the toolbar, tooltip and status window modules share.
#include <string>

#include "platform/statusbar.h"
#include "platform/toolbar.h"

namespace layer {
void RegisterToolbarClasses();
void RegisterStatusClass();
// The toolbar hands its mouse traffic to its tooltip (client coordinates of the toolbar).
void TooltipRelayMove(HWND tooltip, HWND toolbar, POINT point);
void TooltipRelayPress(HWND tooltip);
// The registered text of tool (hwnd, id), empty when there is none; the tip shown now, if any.
std::string TooltipToolText(HWND tooltip, HWND hwnd, UINT_PTR id);
std::string TooltipShownText(HWND tooltip);
std::string StatusTextOf(HWND status);
HWND LastStatusWindow();
}  // namespace layer
