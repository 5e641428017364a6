// Shell services: dropped files from a Qt drop on the frame, opening documents, the program's path
// and the current directory.
#include "layer_fixture.h"

#include <unistd.h>

#include "platform/controls_test_hooks.h"
#include "platform/shellapi.h"
#include "platform/winbase.h"
#include "support/wav_builder.h"

namespace {

// Drives the shell calls from a shown frame with one child at (10, 10) of its client area. SetUp
// pumps the queue and clears the message log last, so a test reads just the messages it caused
// itself. The drop tests follow a drop from DropFiles through the posted WM_DROPFILES to the
// queries on its handle, or see it refused. The other two check state kept outside the windows:
// the recorded open requests, the program path and the current directory.
class ShellTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        frame_ = Top();
        child_ = Child(frame_, 10, 10, 100, 100);
        ShowWindow(frame_, SW_SHOWDEFAULT);
        layer_test::Pump();
        layer_test::ClearMessageLog();
    }
    HWND frame_ = nullptr;
    HWND child_ = nullptr;
    TempDir dir_;
};

TEST_F(ShellTest, FilesDroppedOverAChildReachTheFrameInTheirOrder)
{
    DragAcceptFiles(frame_, TRUE);
    // The names are not in alphabetical order, and the second holds a space and a multi-byte
    // character, so sorting, splitting or counting characters instead of bytes would show.
    const std::vector<std::string> paths = {dir_.file("b.wav"), dir_.file("a ｱ.wav")};
    ASSERT_TRUE(layer_test::DropFiles(child_, paths, POINT{5, 6}));
    EXPECT_TRUE(Of(frame_, WM_DROPFILES).empty());  // posted, not sent
    layer_test::Pump();
    auto drops = Of(frame_, WM_DROPFILES);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_TRUE(Of(child_, WM_DROPFILES).empty());
    HDROP drop = reinterpret_cast<HDROP>(drops[0].wParam);
    ASSERT_EQ(DragQueryFileA(drop, DRAG_QUERY_COUNT, nullptr, 0), 2u);
    for (UINT i = 0; i < 2; ++i) {
        char name[MAX_PATH];
        EXPECT_EQ(DragQueryFileA(drop, i, name, MAX_PATH), paths[i].size());
        EXPECT_EQ(std::string(name), paths[i]);
        // A null buffer asks for the length alone, without the terminating zero.
        EXPECT_EQ(DragQueryFileA(drop, i, nullptr, 0), paths[i].size());
    }
    // A name that does not fit is refused whole, never cut.
    char small[8] = "x";
    // The buffer starts as "x", so the empty string afterwards proves that the refusal wrote to
    // it.
    EXPECT_EQ(DragQueryFileA(drop, 0, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");
    POINT p;
    EXPECT_TRUE(DragQueryPoint(drop, &p));
    EXPECT_EQ(p.x, 15);  // the child sits at (10, 10) of the frame's client area
    EXPECT_EQ(p.y, 16);
    // Names and point have to be read before this call; afterwards the handle reports no files.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileA(drop, DRAG_QUERY_COUNT, nullptr, 0), 0u);
}

TEST_F(ShellTest, AWindowThatAcceptsNoFilesRefusesTheDrop)
{
    EXPECT_FALSE(layer_test::DropFiles(child_, {dir_.file("a.wav")}, POINT{5, 5}));
    DragAcceptFiles(frame_, TRUE);
    DragAcceptFiles(frame_, FALSE);
    // (150, 150) lies outside the child, which covers 10..110, so the frame itself is hit.
    EXPECT_FALSE(layer_test::DropFiles(frame_, {dir_.file("a.wav")}, POINT{150, 150}));
    layer_test::Pump();
    EXPECT_TRUE(Of(frame_, WM_DROPFILES).empty());
}

TEST_F(ShellTest, OpeningADocumentIsRecordedAndLaunchesNothing)
{
    std::string readme = dir_.file("readme.txt");
    WriteFileBytes(readme, {'h', 'i'});
    // A result above 32 means success; 2 is the code for a file that was not found.
    EXPECT_GT(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", readme.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", dir_.file("none.txt").c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 2u);
    auto requests = layer_test::ShellRequests();
    // The failed request is recorded too.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].file, readme);
    EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
}

TEST_F(ShellTest, TheProgramPathAndTheCurrentDirectory)
{
    layer_test::SetProgramPath("/opt/sonabind/sonabind");
    char path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, MAX_PATH), 22u);  // 4 + 9 + 9 bytes
    EXPECT_STREQ(path, "/opt/sonabind/sonabind");
    char small[10];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 0u);  // not cut
    EXPECT_STREQ(small, "");
    layer_test::SetProgramPath("");
    EXPECT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(path[0], '/');

    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end.
    char before[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
    EXPECT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
    char now[4096];
    DWORD n = GetCurrentDirectoryA(sizeof now, now);
    char real[4096];
    // The temporary path may run through symbolic links, while the current directory is reported
    // resolved.
    ASSERT_TRUE(realpath(dir_.path().c_str(), real));
    EXPECT_STREQ(now, real);
    EXPECT_EQ(GetCurrentDirectoryA(2, now), n + 1);  // the room it needs
    EXPECT_FALSE(SetCurrentDirectoryA(dir_.file("none").c_str()));
    EXPECT_TRUE(SetCurrentDirectoryA(before));
}

}  // namespace
