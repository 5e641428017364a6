#pragma once
// Shared set-up of the output window tests: test mode, the program's child window class, the
// program's resources and globals with a temporary settings file, and a plain top-level window
// standing in for the frame, which records the status texts and pane notices it is sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "support/wav_builder.h"
#include "ui/CLWnd.h"
#include "ui/message_loop.h"
#include "view_canvas.h"
#include "views/CLWindow1.h"

struct FRAME_LOG {
    std::vector<std::string> status_texts;  // WM_USER, wParam 0
    int output_active_notices = 0;          // WM_USER, wParam 1
    std::vector<WPARAM> menu_selects;       // WM_MENUSELECT: the status bar's help and restores
};

inline FRAME_LOG& FrameLog()
{
    static FRAME_LOG log;
    return log;
}

inline LRESULT CALLBACK TestFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER && wParam == 0 && lParam) {
        FrameLog().status_texts.push_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    if (msg == WM_USER && wParam == 1) {
        ++FrameLog().output_active_notices;
        return 0;
    }
    if (msg == WM_MENUSELECT) FrameLog().menu_selects.push_back(wParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Stands in for the input window: every key it gets goes on to the output window.
inline HWND& KeyTarget()
{
    static HWND target = nullptr;
    return target;
}
inline LRESULT CALLBACK ForwardingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN && KeyTarget()) return SendMessageA(KeyTarget(), msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr const char* TEST_FRAME_CLASS = "views_test_frame";
constexpr const char* TEST_FORWARD_CLASS = "views_test_forward";

// Classic system colours of the layer's test mode.
constexpr COLORREF FACE = RGB(192, 192, 192);
constexpr COLORREF SHADOW = RGB(128, 128, 128);
constexpr COLORREF HIGHLIGHT = RGB(255, 255, 255);
constexpr COLORREF TEXT = RGB(0, 0, 0);
// The setting colours with no settings file: black data on white, black tracks, green selection.
constexpr COLORREF DATA = RGB(0, 0, 0);
constexpr COLORREF DATA_BACK = RGB(255, 255, 255);
constexpr COLORREF TRACK = RGB(0, 0, 0);
constexpr COLORREF SELECTION = RGB(0, 255, 64);

class OutputWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        FrameLog() = FRAME_LOG{};
        KeyTarget() = nullptr;
        const struct {
            const char* name;
            WNDPROC proc;
        } classes[] = {{TEST_FRAME_CLASS, TestFrameProc}, {TEST_FORWARD_CLASS, ForwardingProc}};
        for (const auto& c : classes) {
            WNDCLASSA wc;
            wc.lpfnWndProc = c.proc;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
            wc.lpszClassName = c.name;
            RegisterClassA(&wc);  // already there after the first test
        }
        RegisterWindowClass(ProgramInstance(), "wndclass_sonabind", nullptr, nullptr,
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), nullptr);
        RegisterProgramResources(ProgramInstance());
        g_instance = ProgramInstance();
        const SYSTEM_COLOURS system{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
                                    GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
        InitProgramState(&g_program, &g_track_data, dir.file("sonabind"), system);
        g_program.track_out = 3;
        frame = CreateWindowExA(0, TEST_FRAME_CLASS, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1200, 800,
                                nullptr, LoadMenuA(g_instance, MAKEINTRESOURCE(MENU_FRAME)), nullptr, nullptr);
        SetFrameWindow(frame);
    }
    void TearDown() override
    {
        output.reset();
        DestroyWindow(frame);
        SetFrameWindow(nullptr);
        g_track_data.ClearProject();
        for (const std::string& f : layer_test::Failures()) ADD_FAILURE() << "layer: " << f;
        layer_test::EnterTestMode();
    }

    // Creates the output window and sizes it to width x height (its client loses 2 px per side
    // to the sunken edge, and the width or height of any scroll bar the content needs).
    CLWindow1& Open(int width = 404, int height = 304)
    {
        output = std::make_unique<CLWindow1>(frame);
        MoveWindow(output->Window(), 0, 0, width, height, TRUE);
        layer_test::Pump();
        return *output;
    }
    HWND Out() const { return output->Window(); }
    RECT Client() const
    {
        RECT r{};
        GetClientRect(Out(), &r);
        return r;
    }
    COLORREF Px(int x, int y) const { return layer_test::Pixel(Out(), x, y); }

    // A source slot whose overview holds the given cache frames (see MakeSource).
    static int32_t AddSource(const WAVE_ENTRY& source)
    {
        g_track_data.sources.push_back(source);
        return g_track_data.source_count() - 1;
    }
    // Adds a clip as a command would, with the updates that follow a change of the clips.
    void Place(int32_t track, const CLIP_ENTRY& clip)
    {
        ASSERT_TRUE(g_track_data.AddClip(track, &clip));
        output->UpdateLengthMs();
        output->UpdateScrollRanges();
        output->RepaintTracks();
    }
    void Click(int x, int y, int button = 1)
    {
        layer_test::MousePress(Out(), x, y, button);
        layer_test::MouseRelease(Out(), x, y, button);
        layer_test::Pump();
    }
    // Press, move in the given steps, release at the last point.
    void DragThrough(const std::vector<POINT>& points)
    {
        layer_test::MousePress(Out(), points.front().x, points.front().y);
        for (size_t i = 1; i < points.size(); ++i) layer_test::MouseMove(Out(), points[i].x, points[i].y);
        layer_test::MouseRelease(Out(), points.back().x, points.back().y);
        layer_test::Pump();
    }
    const std::vector<CLIP_ENTRY>& Clips(int32_t track) const { return g_track_data.tracks[track].clips; }

    TempDir dir;
    HWND frame = nullptr;
    std::unique_ptr<CLWindow1> output;
};
