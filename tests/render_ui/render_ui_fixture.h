#pragma once
// Shared set-up of the output and play dialog tests: test mode (the silent sound device on the
// virtual clock), the program's resources and globals with a settings file in a temporary folder,
// an empty project, and a plain top-level window standing in for the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_globals.h"
#include "platform/controls_test_hooks.h"
#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "support/wav_builder.h"

constexpr const char* RENDER_UI_FRAME_CLASS = "render_ui_test_frame";

inline LRESULT CALLBACK RenderUiFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class RenderUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        WNDCLASSA wc;
        wc.lpfnWndProc = RenderUiFrameProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = RENDER_UI_FRAME_CLASS;
        RegisterClassA(&wc);  // already there after the first test
        RegisterProgramResources(ProgramInstance());
        g_instance = ProgramInstance();
        const SYSTEM_COLOURS system{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW),
                                    GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
        InitProgramState(&g_program, &g_track_data, dir.file("sonabind"), system);
        frame = CreateWindowExA(0, RENDER_UI_FRAME_CLASS, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
        layer_test::Pump();
    }
    void TearDown() override
    {
        DestroyWindow(frame);
        g_track_data.ClearProject();
        for (const std::string& f : layer_test::Failures())
            ADD_FAILURE() << "layer: " << f;
        layer_test::EnterTestMode();
    }

    // An 8-bit mono file of `frames` frames at `rate` Hz, every sample `value`.
    std::string MonoFile(const std::string& name, int32_t frames, uint32_t rate, int32_t value = 200)
    {
        std::string path = dir.file(name);
        WriteFileBytes(path, BuildPcmWav(1, rate, 8, std::vector<int32_t>(size_t(frames), value)));
        return path;
    }

    TempDir dir;
    HWND frame = nullptr;
};
