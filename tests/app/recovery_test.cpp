// Autosave and recovery in the running program: when the copy is written and removed, what a
// later start offers, and the end signals.
#include <dirent.h>
#include <unistd.h>

#include <csignal>

#include "program_fixture.h"
#include "app/app_recovery.h"
#include "app/edit_step.h"
#include "project/project_file.h"
#include "project/recovery_store.h"

namespace {

constexpr char QUESTION[] = "前回終了時に保存されていない変更があります。復元しますか？";

TEST(AutosaveClock, DueThirtySecondsAfterTheLastChangeAndNoLaterThanThirtyAfterTheFirst)
{
    // Each entry is one second: the state at its end, 0 meaning not modified. The seconds at
    // which a copy is due.
    const struct {
        const char* label;
        std::vector<uint64_t> seconds;
        std::vector<size_t> due;
    } cases[] = {
        {"one change", [] {
             std::vector<uint64_t> s(40, 5);
             s[0] = 0;
             return s;
         }(), {31}},
        // Copied with the change of second 30; the next change comes at 40.
        {"changes every ten seconds", [] {
             std::vector<uint64_t> s(80);
             for (size_t i = 0; i < s.size(); ++i) s[i] = 1 + i / 10;
             return s;
         }(), {30, 70}},
        {"saved before it was due", [] {
             std::vector<uint64_t> s(40, 5);
             for (size_t i = 20; i < 40; ++i) s[i] = 0;
             return s;
         }(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AUTOSAVE_CLOCK clock;
        std::vector<size_t> due;
        for (size_t i = 0; i < c.seconds.size(); ++i) {
            if (clock.Second(c.seconds[i] != 0, c.seconds[i])) {
                due.push_back(i);
                clock.Written(true);
            }
        }
        EXPECT_EQ(due, c.due);
    }
    // A copy that could not be written is tried again after the longest wait, not every second.
    AUTOSAVE_CLOCK clock;
    std::vector<size_t> due;
    for (size_t i = 0; i < 70; ++i) {
        if (clock.Second(true, 7)) {
            due.push_back(i);
            clock.Written(false);
        }
    }
    EXPECT_EQ(due, (std::vector<size_t>{30, 60}));
}

class RecoveryTest : public ProgramTest {
protected:
    void StartSmall()
    {
        WriteSettings("[Window]\nchange=1\ntrack_out=3\ntrack_in=2\n");
        Start();
    }
    // An edit as the windows make them: one step of the history.
    static void Edit(double master)
    {
        EDIT_STEP step("test");
        g_track_data.master_volume[0] = master;
    }
    std::vector<std::string> CopyFiles() const
    {
        std::vector<std::string> files;
        RECOVERY_STORE probe(RecoveryFolder());
        for (const RECOVERY_COPY& copy : probe.TakeLeftovers()) files.push_back(copy.project_file);
        return files;
    }
    // The copy of the running program (named after the only lock in the folder, which is made
    // before the copy is written beside the window), once it is there; empty when there is none.
    std::string OwnCopy() const
    {
        std::string found;
        if (DIR* d = opendir(RecoveryFolder().c_str())) {
            while (const dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 5 && name.substr(name.size() - 5) == ".lock")
                    found = RecoveryFolder() + name.substr(0, name.size() - 5) + ".sbp";
            }
            closedir(d);
        }
        for (int i = 0; !found.empty() && access(found.c_str(), F_OK) != 0 && i < 5000; ++i) usleep(1000);
        return found;
    }
    // The copy is written beside the window: its bytes, once they are those expected (or after
    // a generous wait).
    static std::vector<uint8_t> CopyOnceWritten(const std::string& copy, const std::vector<uint8_t>& expected)
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 5000; ++i) {
            bytes = ReadFileBytes(copy);
            if (bytes == expected) break;
            usleep(1000);
        }
        return bytes;
    }
    std::vector<uint8_t> ProjectNow(const std::string& name)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(WriteProject(path.c_str(), g_track_data, *Output().View(), *Input().View()));
        return ReadFileBytes(path);
    }
    static void Seconds(int n)
    {
        layer_test::Advance(n * 1000);
        layer_test::Pump();
    }
};

}  // namespace

TEST_F(RecoveryTest, AModifiedProjectIsCopiedThirtySecondsAfterItsLastChangeAndASaveRemovesIt)
{
    StartSmall();
    Seconds(40);
    EXPECT_EQ(OwnCopy(), "") << "nothing modified, nothing copied";
    Edit(0.5);
    ASSERT_TRUE(g_program.modified);
    Seconds(29);
    EXPECT_EQ(OwnCopy(), "");
    Seconds(2);
    const std::string copy = OwnCopy();
    ASSERT_NE(copy, "");
    EXPECT_EQ(CopyOnceWritten(copy, ProjectNow("now.sbp")), ProjectNow("now.sbp"));
    EXPECT_TRUE(CopyFiles().empty()) << "a running program's copy is nobody else's";

    // Edits that go on are copied every 30 s.
    for (int i = 0; i < 4; ++i) {
        Edit(0.25 + i * 0.01);
        Seconds(10);
    }
    EXPECT_EQ(CopyOnceWritten(copy, ProjectNow("later.sbp")), ProjectNow("later.sbp"))
        << "copied at the latest 30 s after the first edit";

    layer_test::AnswerFileChooser(dir.file("saved.sbp"));
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    layer_test::Pump();
    EXPECT_EQ(OwnCopy(), "") << "saved: nothing to recover";
    CloseAndEnd();
}

TEST_F(RecoveryTest, ACleanExitRemovesTheCopyAndSigtermKeepsItForTheNextStart)
{
    StartSmall();
    Edit(0.5);
    Seconds(31);
    ASSERT_NE(OwnCopy(), "");
    layer_test::AnswerMessageBox(IDNO);  // discard the changes
    EXPECT_TRUE(CloseBox());
    EndProgram(&run);
    EXPECT_EQ(OwnCopy(), "");

    // SIGTERM with unsaved changes: written at once, then the program ends without asking.
    Start();
    InstallEndSignals();
    Edit(0.75);
    Main().SetProjectTitle(dir.file("song.sbp").c_str());
    const std::vector<uint8_t> before = ProjectNow("before.sbp");
    layer_test::QuitSeen() = false;
    const size_t boxes_before = layer_test::MessageBoxRecords().size();
    std::raise(SIGTERM);
    Seconds(1);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    EXPECT_TRUE(layer_test::QuitSeen());
    EXPECT_EQ(layer_test::MessageBoxRecords().size(), boxes_before) << "no question on the way out";
    EndProgram(&run);
    ASSERT_EQ(CopyFiles().size(), 1u);

    // The next start offers it; Yes opens it modified under its own name, and saving it gives the
    // bytes of the project as it was.
    g_track_data.ClearProject();
    g_program = PROGRAM_STATE{};
    layer_test::EnterTestMode();
    Start();
    layer_test::AnswerMessageBox(IDYES);
    EXPECT_TRUE(Main().OfferRecovery());
    const auto boxes = layer_test::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string(QUESTION) + "\n\n" + dir.file("song.sbp"));
    EXPECT_EQ(boxes[0].owner, Frame());
    EXPECT_TRUE(g_program.modified);
    EXPECT_EQ(g_program.project_path, dir.file("song.sbp"));
    EXPECT_EQ(Title(Frame()), "*" + dir.file("song.sbp") + " - Sonabind");
    EXPECT_DOUBLE_EQ(g_track_data.master_volume[0], 0.75);
    layer_test::AnswerFileChooser(dir.file("restored.sbp"));
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    layer_test::Pump();
    EXPECT_EQ(ReadFileBytes(dir.file("restored.sbp")), before);
    EXPECT_EQ(OwnCopy(), "") << "the restored copy went with the save";
    CloseAndEnd();
}

TEST_F(RecoveryTest, NoKeepsACopyDiscardDeletesItAndABrokenOneIsReportedAndKept)
{
    // Two copies left behind by programs that have gone.
    {
        g_track_data.master_volume[0] = 0.5;
        RECOVERY_STORE a(RecoveryFolder());
        VIEW_SCALE view;
        ResetViewScale(&view);
        ASSERT_TRUE(a.Write(g_track_data, view, view, ""));
        RECOVERY_STORE b(RecoveryFolder());
        ASSERT_TRUE(b.Write(g_track_data, view, view, "/x.sbp"));
        g_track_data.ClearProject();
    }
    StartSmall();
    layer_test::AnswerMessageBox(IDNO);
    layer_test::AnswerMessageBox(IDDISCARD);
    EXPECT_FALSE(Main().OfferRecovery());
    EXPECT_FALSE(g_program.modified);
    const auto boxes = layer_test::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNODISCARD | MB_ICONQUESTION));
    EXPECT_EQ(CopyFiles().size(), 1u) << "No kept one, 破棄 deleted the other";

    // The kept copy is broken since; Yes reports it and keeps it.
    const std::string kept = CopyFiles()[0];
    WriteFileBytes(kept, {1, 2, 3});
    layer_test::AnswerMessageBox(IDYES);
    layer_test::AnswerMessageBox(IDOK);
    EXPECT_FALSE(Main().OfferRecovery());
    const auto later = layer_test::MessageBoxRecords();
    ASSERT_EQ(later.size(), 4u);
    EXPECT_NE(later[3].text.find(kept), std::string::npos);
    EXPECT_EQ(later[3].style, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_FALSE(g_program.modified);
    EXPECT_EQ(g_program.project_path, "");
    EXPECT_EQ(CopyFiles(), std::vector<std::string>{kept});
    CloseAndEnd();
}
