#include "views/source_names.h"

#include <cstdio>

#include "platform/toolbar.h"
#include "ui/ui_helpers.h"
#include "views/view_geometry.h"

namespace {

constexpr UINT_PTR ROW_TOOL = 1;

}  // namespace

std::string FormatSourceLength(int64_t ms)
{
    if (ms < 0) ms = 0;
    const int64_t tenths = ms / 100;
    const int64_t seconds = tenths / 10;
    char text[64];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                      static_cast<long long>(tenths % 10));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60), static_cast<long long>(tenths % 10));
    }
    return text;
}

std::string FormatRateKhz(uint32_t rate)
{
    std::string text = std::to_string(rate / 1000);
    uint32_t rest = rate % 1000;
    if (rest != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(rest));
        std::string fraction = digits;
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text + " kHz";
}

std::string SourceDescription(const WAVE_ENTRY& source)
{
    if (source.path.empty()) return std::string();
    std::string name = source.path;
    StripDirectory(&name);
    std::string text = name + " " + FormatSourceLength(source.length_ms) + " " +
                       FormatRateKhz(source.format.sample_rate) + " " + std::to_string(source.format.channels) +
                       " ch " + std::to_string(source.format.bits_per_sample) + " bit";
    if (source.format.format_tag == WAVE_FORMAT_IEEE_FLOAT) text += " float";
    return text;
}

void ROW_TIP::Create(HWND window)
{
    pane = window;
    tooltip = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_CHILD, 0, 0, 0, 0, pane, nullptr, nullptr, nullptr);
}

void ROW_TIP::Move(int x, int y, int64_t row, int top, const WAVE_ENTRY* source)
{
    if (!tooltip) return;
    const std::string text = source && y >= RULER_HEIGHT ? SourceDescription(*source) : std::string();
    if (row != row_shown || text != text_shown) {
        // A new tool, not a new text on the old one, so that the tip shows afresh for the new row.
        TOOLINFOA info;
        info.hwnd = pane;
        info.uId = ROW_TOOL;
        SendMessageA(tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        if (!text.empty()) {
            RECT client{};
            GetClientRect(pane, &client);
            std::string copy = text;
            info.rect = RECT{0, top, client.right, top + ROW_HEIGHT};
            info.lpszText = copy.data();
            SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        }
        row_shown = row;
        text_shown = text;
    }
    Relay(WM_MOUSEMOVE, x, y);
}

void ROW_TIP::Press(UINT message, int x, int y) { Relay(message, x, y); }

void ROW_TIP::Relay(UINT message, int x, int y)
{
    if (!tooltip) return;
    MSG relayed;
    relayed.hwnd = pane;
    relayed.message = message;
    relayed.lParam = MAKELPARAM(x, y);
    SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}
