// The recently used projects: the list as the settings file keeps it, and the numbered items of
// the file menu, with Ctrl+Shift+S beside them.
#include "program_fixture.h"
#include "app/app_recent.h"
#include "app/settings_file.h"

namespace {

// Writes each list out and reads it back, so a path may hold the bar that separates entries or the
// percent sign of the escapes. A path such as "/x/%7C.sbp" already looks escaped, and comes back
// unchanged only if its own percent sign is escaped too.
TEST(RecentProjects, TheListKeepsAnyPathThroughItsOneLine)
{
    const std::vector<std::vector<std::string>> lists = {
        {},
        {"/a.sbp"},
        {"/songs/a|b.sbp", "/100%/c.sbp", "/x/%7C.sbp", "/n/%25"},
        {"/日本語/曲.sbp", "/plain.sbp"},
    };
    for (const auto& list : lists) {
        const std::string text = EncodeRecentProjects(list);
        EXPECT_EQ(DecodeRecentProjects(text), list) << text;
        // A list of none or one needs no separator, so a bar here would split off an entry that
        // was never there.
        if (list.size() < 2) {
            EXPECT_EQ(text.find('|'), std::string::npos) << text;
        }
    }
    // Empty pieces from a leading, doubled or trailing bar are dropped, and "%zz", which is no
    // pair of hex digits, stays as literal text.
    EXPECT_EQ(DecodeRecentProjects("|/a.sbp||/b%zz.sbp|"), (std::vector<std::string>{"/a.sbp", "/b%zz.sbp"}));
}

TEST(RecentProjects, NewestFirstEachOnceEightAtMost)
{
    std::vector<std::string> list;
    // Each call returns a new list with the path in front. Ten additions to a list of eight push
    // out /p0 and /p1, leaving /p9 first and /p2 last.
    for (int i = 0; i < 10; ++i) list = WithRecentProject(list, "/p" + std::to_string(i) + ".sbp");
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front(), "/p9.sbp");
    EXPECT_EQ(list.back(), "/p2.sbp");
    list = WithRecentProject(list, "/p5.sbp");  // again: moves up, nothing lost
    // /p5 leaves the fifth place for the front: the four ahead of it move down by one, the three
    // behind it keep their places.
    EXPECT_EQ(list, (std::vector<std::string>{"/p5.sbp", "/p9.sbp", "/p8.sbp", "/p7.sbp", "/p6.sbp", "/p4.sbp",
                                              "/p3.sbp", "/p2.sbp"}));
    EXPECT_EQ(WithoutRecentProject(list, "/p8.sbp").size(), 7u);
    // Index 0 is shown as 1. The single "&" makes the digit the menu's access key, while an "&"
    // within the path is doubled so that it is drawn and not taken as another one.
    EXPECT_EQ(RecentItemText(0, "/a & b/c.sbp"), "&1 /a && b/c.sbp");
    EXPECT_EQ(RecentItemText(7, "/c.sbp"), "&8 /c.sbp");
}

class RecentMenuTest : public ProgramTest {
protected:
    // The frame menu's file items from the one before the exit item's block onward: their texts,
    // "-" for a separator.
    std::vector<std::string> FileTail() const
    {
        // The file menu is the first submenu of the frame's menu bar.
        HMENU file = GetSubMenu(GetMenu(Frame()), 0);
        std::vector<std::string> items;
        const int count = GetMenuItemCount(file);
        for (int i = 0; i < count; ++i) {
            if (GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
                items.push_back("-");
                continue;
            }
            char text[512] = {};
            GetMenuStringA(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            items.push_back(text);
        }
        // The tail is found by the settings item's text, so items added above it do not disturb
        // the tests. Without that item the result is empty.
        const size_t settings = std::find(items.begin(), items.end(), "設定(&P)...") - items.begin();
        return std::vector<std::string>(items.begin() + static_cast<std::ptrdiff_t>(settings), items.end());
    }
    void SaveAs(const std::string& path)
    {
        // The answer is queued first, because the chooser opens while the command below is still
        // being handled.
        layer_test::AnswerFileChooser(path);
        SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
        layer_test::Pump();
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(g_program.project_path, path);
    }
};

}  // namespace

TEST_F(RecentMenuTest, SavedAndOpenedProjectsAreOfferedBeforeExitNewestFirst)
{
    WriteSettings("[Window]\nchange=0\ntrack_out=2\ntrack_in=2\n");
    Start();
    const std::vector<std::string> bare = {"設定(&P)...", "-", "終了(&X)\tCtrl+Q"};
    EXPECT_EQ(FileTail(), bare);
    const std::string a = dir.file("a.sbp");
    const std::string b = dir.file("b.sbp");
    SaveAs(a);
    SaveAs(b);
    EXPECT_EQ(FileTail(), (std::vector<std::string>{"設定(&P)...", "-", "&1 " + b, "&2 " + a, "-", "終了(&X)\tCtrl+Q"}));
    // The file holds the list while the program still runs, newest first, and not only after a
    // clean exit.
    EXPECT_EQ(ReadSettingText(settings_path, "Window", "recent", ""), b + "|" + a);

    // Chosen: opened as the open command opens it, and on top again.
    ASSERT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_FILE_RECENT_FIRST + 1));
    layer_test::Pump();
    EXPECT_EQ(g_program.project_path, a);
    EXPECT_EQ(Title(Frame()), a + " - Sonabind");
    // Index 2 is the first project, after the settings item and its separator.
    EXPECT_EQ(FileTail()[2], "&1 " + a);

    // A project that has gone is said so and leaves the list; the open project stays as it was.
    std::remove(b.c_str());
    layer_test::AnswerMessageBox(IDOK);
    // Opening the first project put it on top, so the second item is now the deleted one.
    ASSERT_TRUE(layer_test::ChooseMenuItem(Frame(), ID_FILE_RECENT_FIRST + 1));
    layer_test::Pump();
    const auto boxes = layer_test::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sonabind");
    EXPECT_NE(boxes[0].text.find(b), std::string::npos);
    EXPECT_EQ(g_program.project_path, a);
    EXPECT_EQ(FileTail(), (std::vector<std::string>{"設定(&P)...", "-", "&1 " + a, "-", "終了(&X)\tCtrl+Q"}));
    CloseAndEnd();

    // The next run starts with the list, and other items stay where they were.
    Start();
    EXPECT_EQ(FileTail(), (std::vector<std::string>{"設定(&P)...", "-", "&1 " + a, "-", "終了(&X)\tCtrl+Q"}));
    CloseAndEnd();
}

TEST_F(RecentMenuTest, CtrlShiftSSavesUnderANewNameAndCtrlSDoesNot)
{
    WriteSettings("[Window]\nchange=0\ntrack_out=2\ntrack_in=2\n");
    Start();
    const std::string first = dir.file("first.sbp");
    SaveAs(first);
    const layer_test::MODIFIERS ctrl{false, true, false};
    const layer_test::MODIFIERS ctrl_shift{true, true, false};
    const std::string second = dir.file("second.sbp");
    // A step runs only when the loop is idle, so the keys sent by one step have been handled by
    // the time the next one checks them. The steps capture locals by reference, which is sound
    // because RunLoop returns before they go out of scope.
    const int code = RunLoop({
        [&] {
            layer_test::KeyDown('S', ctrl);
            layer_test::KeyUp('S', ctrl);
        },
        [&] {
            // The one record is from SaveAs above; Ctrl+S must add none.
            EXPECT_TRUE(layer_test::FileChooserRecords().size() == 1u) << "Ctrl+S saves without asking";
            layer_test::AnswerFileChooser(second);
            layer_test::KeyDown('S', ctrl_shift);
            layer_test::KeyUp('S', ctrl_shift);
        },
        [&] {
            EXPECT_EQ(layer_test::FileChooserRecords().size(), 2u);
            EXPECT_EQ(g_program.project_path, second);
            layer_test::ChooseMenuItem(Frame(), ID_FILE_EXIT);
        },
    });
    EXPECT_EQ(code, 0);
    // The exit item has already ended the loop, so no close box is needed and only the window
    // objects are left to delete.
    EndProgram(&run);
}
