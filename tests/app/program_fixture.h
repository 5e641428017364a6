#pragma once
// Shared set-up of the tests that run the whole program: test mode, the program's path (and so
// its settings file) in a temporary folder that is also the current directory, the program's
// start-up and shutdown, and the message loop driven by a list of user steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CLFrameWnd.h"
#include "app/CLMainWindow.h"
#include "app/app_entry.h"
#include "app/program_globals.h"
#include "model/overview_loader.h"
#include "platform/controls_test_hooks.h"
#include "platform/dialog_test_hooks.h"
#include "platform/resources.h"
#include "platform/test_hooks.h"
#include "platform/windows.h"
#include "resources/resource_ids.h"
#include "support/scoped_env.h"
#include "support/wav_builder.h"
#include "ui/message_loop.h"
#include "views/CLWindow1.h"
#include "views/CLWindow2.h"

// The program keeps peak summaries under XDG_CACHE_HOME: here the build's own folder, never the
// user's.
inline const bool g_cache_home_set = [] {
    setenv("XDG_CACHE_HOME", SONABIND_TEST_CACHE_HOME, 1);
    return true;
}();

class ProgramTest : public ::testing::Test {
public:
    void SetUp() override
    {
        layer_test::EnterTestMode();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previous_dir = cwd;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        program_path = dir.file("sonabind");
        settings_path = dir.file("sonabind.ini");
        layer_test::SetProgramPath(program_path);
        // Recovery copies stay in the test's folder, never the user's.
        state_home = std::make_unique<ScopedEnv>("XDG_STATE_HOME", dir.file("state"));
    }
    // Where the program keeps its recovery copies.
    std::string RecoveryFolder() const { return dir.file("state") + "/sonabind/recovery/"; }
    void TearDown() override
    {
        if (run.frame) EndProgram(&run);
        g_track_data.ClearProject();
        g_program = PROGRAM_STATE{};
        for (const std::string& f : layer_test::Failures()) ADD_FAILURE() << "layer: " << f;
        layer_test::SetProgramPath("");
        layer_test::EnterTestMode();
        EXPECT_EQ(chdir(previous_dir.c_str()), 0);
        state_home.reset();
    }

    void WriteSettings(const std::string& text) const { WriteFileBytes(settings_path, {text.begin(), text.end()}); }
    std::string Settings() const
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(settings_path);
        return std::string(bytes.begin(), bytes.end());
    }
    // The settings file's lines, without line ends.
    std::vector<std::string> SettingsLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Settings());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // Start-up as the program runs it, then everything the first show queued.
    void Start(int show_mode = SW_SHOWDEFAULT)
    {
        ASSERT_TRUE(StartProgram(ProgramInstance(), show_mode, program_path, &run));
        layer_test::Pump();
    }
    // Overviews are read beside the window: waits for the reads under way, then delivers the
    // message that installs them.
    static void WaitForOverviews()
    {
        if (g_overview_loader) g_overview_loader->WaitIdle();
        layer_test::Pump();
    }
    // The close box, then what it caused; true when the program ended its loop.
    bool CloseBox()
    {
        layer_test::QuitSeen() = false;
        layer_test::CloseBox(Frame());
        layer_test::Pump();
        return layer_test::QuitSeen();
    }
    // Closes the frame and deletes the window objects, as the end of the program does. The
    // project's changes are let go first: a test's end is no user's answer to the discard question.
    void CloseAndEnd()
    {
        g_program.modified = false;
        EXPECT_TRUE(CloseBox());
        EndProgram(&run);
    }

    // Runs the program's own message loop (accelerators apply there); each time it goes idle the
    // next step runs. The last step must end the program. The loop's result.
    int RunLoop(std::vector<std::function<void()>> steps)
    {
        auto pending = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
        layer_test::SetIdleHook([pending] {
            if (pending->empty()) return false;
            auto step = std::move(pending->front());
            pending->pop_front();
            step();
            return true;
        });
        const int code = RunMessageLoop();
        layer_test::SetIdleHook(nullptr);
        return code;
    }

    HWND Frame() const { return run.frame->Window(); }
    CLMainWindow& Main() const { return *run.frame->MainWindow(); }
    CLWindow1& Output() const { return *Main().Output(); }
    CLWindow2& Input() const { return *Main().Input(); }
    static RECT WindowRect(HWND hwnd)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    static RECT ClientRect(HWND hwnd)
    {
        RECT r{};
        GetClientRect(hwnd, &r);
        return r;
    }
    static std::string Title(HWND hwnd)
    {
        char text[1024] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        return text;
    }
    // The WM_COMMAND numbers that reached hwnd's procedure, in order.
    static std::vector<UINT> CommandsOf(HWND hwnd)
    {
        std::vector<UINT> out;
        for (const auto& m : layer_test::MessageLog(hwnd))
            if (m.message == WM_COMMAND) out.push_back(LOWORD(m.wParam));
        return out;
    }

    TempDir dir;
    std::string previous_dir;
    std::string program_path;
    std::string settings_path;
    PROGRAM_RUN run;
    std::unique_ptr<ScopedEnv> state_home;
};
