#pragma once
// Shared set-up of the volume dialog and envelope graph tests: test mode, the program's child
// window class and resources, a plain top-level window standing in for the frame, and a colour
// table whose entries all differ, so that a fill or line in the wrong colour shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/program_globals.h"
#include "model/records.h"
#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "ui/CLWnd.h"

constexpr const char* VOLUME_TEST_FRAME_CLASS = "volume_test_frame";

// Colours the graph must use, and one it must not (the views' face entry).
constexpr COLORREF GRAPH_BACK = RGB(250, 250, 240);  // "c2", data background
constexpr COLORREF GRAPH_DATA = RGB(10, 20, 30);     // "c1", data
constexpr COLORREF GRAPH_FACE = RGB(150, 160, 170);  // the graph face entry
constexpr COLORREF VIEW_FACE = RGB(1, 2, 3);         // the views' face entry
constexpr COLORREF POINT_BLUE = RGB(0, 0, 255);

inline LRESULT CALLBACK VolumeTestFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        WNDCLASSA wc;
        wc.lpfnWndProc = VolumeTestFrameProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = VOLUME_TEST_FRAME_CLASS;
        RegisterClassA(&wc);  // already there after the first test
        RegisterWindowClass(ProgramInstance(), "wndclass_sonabind", nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
        RegisterProgramResources(ProgramInstance());
        g_instance = ProgramInstance();
        saved_colours = g_program;
        for (COLORREF& c : g_program.colours) c = RGB(90, 90, 90);
        g_program.colours[COLOUR_DATA_BACK] = GRAPH_BACK;
        g_program.colours[COLOUR_DATA] = GRAPH_DATA;
        g_program.colours[COLOUR_GRAPH_FACE] = GRAPH_FACE;
        g_program.colours[COLOUR_FACE] = VIEW_FACE;
        frame = CreateWindowExA(0, VOLUME_TEST_FRAME_CLASS, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                                nullptr, nullptr, nullptr, nullptr);
        layer_test::Pump();
    }
    void TearDown() override
    {
        DestroyWindow(frame);
        g_program = saved_colours;
        for (const std::string& f : layer_test::Failures()) ADD_FAILURE() << "layer: " << f;
        layer_test::EnterTestMode();
    }

    HWND frame = nullptr;
    PROGRAM_STATE saved_colours;
};

// A curve from (pos, level) pairs.
inline VOLUME_CURVE Curve(std::initializer_list<std::pair<int32_t, int32_t>> points)
{
    VOLUME_CURVE curve;
    for (const auto& p : points) {
        curve.points[curve.count] = CURVE_POINT{p.first, p.second};
        ++curve.count;
    }
    return curve;
}

// The points in use, as text, so that a failure shows the whole curve.
inline std::string CurveText(const VOLUME_CURVE& curve)
{
    std::string text = std::to_string(curve.count) + ":";
    for (int32_t i = 0; i < curve.count && i < CURVE_MAX_POINTS; ++i)
        text += " (" + std::to_string(curve.points[i].pos) + "," + std::to_string(curve.points[i].level) + ")";
    return text;
}
