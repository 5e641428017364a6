// The file and colour choosers through the testing interface: default extension, replace question,
// existence checks, the current folder after a choice, a buffer too short, and what each recorded.
#include "layer_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dialog_internal.h"
#include "support/wav_builder.h"
#include "platform/dialog_test_hooks.h"

namespace {

// The filter list of the output chooser: description, pattern, and a closing NUL.
const char WAV_FILTER[] = "WAVE ﾌｧｲﾙ (*.wav)\0*.wav\0すべて\0*.*\0";

// A getcwd failure comes back as an empty string, which equals no folder the tests compare with.
std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

class ChooserTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // mkdtemp writes the generated name over the X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/sonabind-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        sub_ = dir_ + "/sub";
        mkdir(sub_.c_str(), 0700);
        // Read before the chdir below, because TearDown has to return to the folder the process
        // started in.
        start_ = Cwd();
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        owner_ = Top();
    }
    void TearDown() override
    {
        // The current folder belongs to the whole process, and a chooser may have moved it into
        // dir_ or sub_. Going back first means rm does not remove the folder the process stands
        // in, and the next test does not inherit it.
        if (chdir(start_.c_str()) != 0) {
        }
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
        LayerTest::TearDown();
    }
    // Creates an empty file, or empties one that is there. The parent folder has to exist already.
    void Touch(const std::string& path)
    {
        if (FILE* f = std::fopen(path.c_str(), "wb"))
            std::fclose(f);
    }
    // Runs the save chooser with the test's usual settings. The answer must be queued before the
    // call, since the chooser takes it while GetSaveFileNameA is running. The file buffer goes in
    // as the proposed name and comes out as the chosen path, so it must hold a terminated string;
    // capacity counts the closing NUL.
    BOOL Save(char* file, DWORD capacity, DWORD flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER)
    {
        OPENFILENAMEA ofn;
        ofn.hwndOwner = owner_;
        ofn.lpstrFilter = WAV_FILTER;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = capacity;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = sizeof title_;
        ofn.Flags = flags;
        ofn.lpstrDefExt = "wav";
        return GetSaveFileNameA(&ofn);
    }
    std::string dir_, sub_, start_;
    HWND owner_ = nullptr;
    char title_[MAX_PATH] = {};
};

TEST_F(ChooserTest, SaveAddsTheDefaultExtensionAndMovesTheCurrentFolder)
{
    // The answer has no extension, so lpstrDefExt supplies it: "mix" becomes "mix.wav" in both the
    // path and the title.
    layer_test::AnswerFileChooser(sub_ + "/mix");
    char file[MAX_PATH] = "";
    ASSERT_TRUE(Save(file, sizeof file));
    EXPECT_EQ(std::string(file), sub_ + "/mix.wav");
    EXPECT_STREQ(title_, "mix.wav");
    // The flags hold no OFN_NOCHANGEDIR, so a successful choice moves the process to the folder of
    // the chosen file.
    EXPECT_EQ(Cwd(), sub_);

    auto records = layer_test::FileChooserRecords();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    EXPECT_EQ(r.owner, owner_);
    EXPECT_TRUE(r.save);
    // The filter string is read in pairs up to an empty string: four strings give two filters.
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].first, "WAVE ﾌｧｲﾙ (*.wav)");
    EXPECT_EQ(r.filters[0].second, "*.wav");
    EXPECT_EQ(r.filters[1].second, "*.*");
    EXPECT_EQ(r.filter_index, 1u);
    EXPECT_EQ(r.default_ext, "wav");
    EXPECT_EQ(r.flags, DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER));
    // Save names no initial folder, so the chooser starts in the current one. That is still dir_
    // here, as the move to sub_ comes only after the choice.
    EXPECT_EQ(r.start_dir, dir_);
    EXPECT_FALSE(r.replace_asked);
}

TEST_F(ChooserTest, ReplaceIsAskedOnlyForAnExistingFileWithThePrompt)
{
    // Only old.wav is on disk. The rows that answer "old" are asked about it just because the
    // extension is added before the check for an existing file.
    Touch(dir_ + "/old.wav");
    struct ROW {
        const char* label;
        const char* name;
        DWORD flags;
        bool replace;
        bool asked;
        const char* chosen;  // after "no", the chooser takes the next answer, "new"
    } rows[] = {
        {"exists, replace", "old", OFN_OVERWRITEPROMPT, true, true, "old.wav"},
        {"exists, keep", "old", OFN_OVERWRITEPROMPT, false, true, "new.wav"},
        {"new file", "fresh", OFN_OVERWRITEPROMPT, true, false, "fresh.wav"},
        {"no prompt flag", "old.wav", 0, false, false, "old.wav"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.label);
        // The answers are bare names and resolve against the current folder, which a choice can
        // move, so each row starts from dir_ again.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        size_t before = layer_test::FileChooserRecords().size();
        layer_test::AnswerFileChooser(row.name, row.replace);
        // Used within the same call only by the "keep" row, where a "no" sends the chooser back
        // for another name. In the other rows it stays queued.
        layer_test::AnswerFileChooser("new");
        char file[MAX_PATH] = "";
        ASSERT_TRUE(Save(file, sizeof file, row.flags));
        EXPECT_EQ(std::string(file), dir_ + "/" + row.chosen);
        auto records = layer_test::FileChooserRecords();
        // Records pile up over the rows, hence the count taken before. A call that asks and then
        // takes a second answer still adds just one.
        ASSERT_EQ(records.size(), before + 1);
        EXPECT_EQ(records.back().replace_asked, row.asked);
        // An unused answer would open the next chooser: drop it.
        if (std::string(row.chosen) != "new.wav") {
            // This call uses up "new" and adds a record of its own. It writes no file, so new.wav
            // never exists and no later row is asked about it.
            char rest[MAX_PATH] = "";
            Save(rest, sizeof rest);
        }
    }
}

TEST_F(ChooserTest, OpenTakesOnlyAnExistingFile)
{
    Touch(sub_ + "/a.sbp");
    // With OFN_FILEMUSTEXIST the missing file is turned down and the chooser goes on to the next
    // answer. That one, "a", is found only once ".sbp" has been added.
    layer_test::AnswerFileChooser(sub_ + "/missing.sbp");
    layer_test::AnswerFileChooser(sub_ + "/a");
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = "Sonabind (*.sbp)\0*.sbp\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    ofn.lpstrDefExt = "sbp";
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(std::string(file), sub_ + "/a.sbp");
    // Both offsets count from the start of the returned path. The extension offset points past the
    // dot, so for "a.sbp" it lies two bytes after the file offset.
    EXPECT_EQ(std::string(file + ofn.nFileOffset), "a.sbp");
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "sbp");
    EXPECT_FALSE(layer_test::FileChooserRecords().back().save);
}

TEST_F(ChooserTest, CancelAndAShortBufferLeaveThingsAsTheyWere)
{
    layer_test::CancelFileChooser();
    char file[MAX_PATH] = "";
    EXPECT_FALSE(Save(file, sizeof file));
    EXPECT_EQ(Cwd(), dir_);

    // The path does not fit: refused, never cut.
    layer_test::AnswerFileChooser(sub_ + "/a-rather-long-name");
    // The folder's path alone is longer than 8 bytes. The buffer starts as "x" to show that a
    // refusal empties it instead of leaving the old text.
    char small[8] = "x";
    EXPECT_FALSE(Save(small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_EQ(Cwd(), dir_);

    // No answer queued: the chooser fails the test and closes as cancelled.
    EXPECT_FALSE(Save(file, sizeof file));
    EXPECT_EQ(layer_test::Failures().size(), 1u);
    layer_test::ClearFailures();
}

TEST_F(ChooserTest, ColourChooserStartsAtTheColourAndKeepsItOnCancel)
{
    COLORREF custom[16];
    for (COLORREF& c : custom)
        c = RGB(255, 255, 255);
    CHOOSECOLORA cc;
    cc.hwndOwner = owner_;
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;

    layer_test::AnswerColourChooser(RGB(1, 2, 3));
    ASSERT_TRUE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));

    // The same structure is used again, so this chooser starts at RGB(1, 2, 3), the first call's
    // result, and the cancel must leave that value in place.
    layer_test::CancelColourChooser();
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));

    auto records = layer_test::ColourChooserRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].owner, owner_);
    EXPECT_EQ(records[0].start, RGB(10, 20, 30));
    EXPECT_EQ(records[1].start, RGB(1, 2, 3));
    ASSERT_EQ(records[0].custom.size(), 16u);
    EXPECT_EQ(records[0].custom[15], RGB(255, 255, 255));
}

}  // namespace

namespace {

// A file whose name is Latin-1 bytes (unpacked from an archive) comes back from Qt's file dialog
// with replacement characters; the chooser hands on the file's real name.
TEST(ChooserNames, ANameThatIsNoUtf8IsFoundByWhatItReadsAs)
{
    TempDir dir;
    const std::string latin1 = dir.file("caf\xe9.sbp");
    WriteFileBytes(latin1, {'p'});
    WriteFileBytes(dir.file("plain.sbp"), {'q'});
    // The byte E9 opens a three-byte UTF-8 sequence, but a dot follows it, so decoding puts a
    // replacement character there. Encoding the text again cannot give the E9 back; DiskNameOf has
    // to find the file itself.
    const QString shown = QString::fromUtf8(latin1.c_str());  // what the dialog lists
    EXPECT_NE(shown.toUtf8().toStdString(), latin1);
    EXPECT_EQ(layer::DiskNameOf(shown), latin1);
    EXPECT_EQ(layer::DiskNameOf(QString::fromUtf8(dir.file("plain.sbp").c_str())), dir.file("plain.sbp"));
    // A new name to save under stays as typed.
    EXPECT_EQ(layer::DiskNameOf(QString::fromUtf8(dir.file("新しい.sbp").c_str())), dir.file("新しい.sbp"));
}

}  // namespace
