#pragma once
// How a source is named to the user beside its waveform: its file name, length and format in one
// line ("take.wav 1:23.4 44.1 kHz 2 ch 16 bit"), shown as the input row's tooltip, which follows
// the row under the pointer.
#include <cstdint>
#include <string>

#include "model/records.h"
#include "platform/windows.h"

// A length in milliseconds as minutes, seconds and tenths ("1:23.4", "0:00.5"), with hours in
// front from one hour on ("1:02:03.0"); tenths truncated; negative lengths count as 0.
std::string FormatSourceLength(int64_t ms);
// A rate in Hz as kHz without trailing zeros ("44.1 kHz", "48 kHz", "22.05 kHz", "11.025 kHz").
std::string FormatRateKhz(uint32_t rate);
// File name, length and format of a filled slot; "" for an empty one.
std::string SourceDescription(const WAVE_ENTRY& source);

// The input pane's tooltip: one tool covering the row under the pointer with its description.
class ROW_TIP {
public:
    ROW_TIP() = default;
    ROW_TIP(const ROW_TIP&) = delete;
    ROW_TIP& operator=(const ROW_TIP&) = delete;

    void Create(HWND pane);
    // A pointer move at client (x, y) over row `row` whose top is `top` (the pane's width gives the
    // tool's right edge); source is that row's slot, or null for none.
    void Move(int x, int y, int64_t row, int top, const WAVE_ENTRY* source);
    void Press(UINT message, int x, int y);
    HWND Tooltip() const { return tooltip; }

private:
    void Relay(UINT message, int x, int y);

    HWND pane = nullptr;
    HWND tooltip = nullptr;
    int64_t row_shown = -1;
    std::string text_shown;
};
