// The file and colour choosers behind the program's filter convention, and the path of a file
// beside the program.
#include "ui_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/controls_test_hooks.h"
#include "platform/dialog_test_hooks.h"
#include "platform/winbase.h"
#include "support/wav_builder.h"
#include "ui/ui_helpers.h"

namespace {

using FILTERS = std::vector<std::pair<std::string, std::string>>;

// The exact flags the tests expect from ChooseOpenFile; SAVE_FLAGS is the same for ChooseSaveFile.
// A flag added to or dropped from either function must be changed here too.
constexpr DWORD OPEN_FLAGS = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
constexpr DWORD SAVE_FLAGS = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER;

std::string CurrentDirectory()
{
    char buffer[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // When the buffer is too small the call returns the size it needs, so a result of sizeof
    // buffer or more is no path and gives an empty string, as a failure (0) does.
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// Each test works in a temporary folder as the current directory, and goes back afterwards.
class ChooserTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Must be read before the change of directory below, since TearDown goes back to it.
        home_ = CurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
        // The temporary folder may be reached through a symbolic link, so the path read back can
        // differ from dir_.path(). Expectations about the current directory use start_ for that
        // reason.
        start_ = CurrentDirectory();  // as the system spells it
        ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0700), 0);
        // The open chooser's flags ask for an existing file, so the one it is answered with is
        // really created.
        WriteFileBytes(dir_.file("sub/take.wav"), {1});
        frame_ = std::make_unique<RECORDING_WND>(&log_, nullptr, false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    void TearDown() override
    {
        frame_.reset();
        // Leaves the temporary folder before dir_ is destroyed along with the fixture, so the
        // folder isn't current when it is removed.
        SetCurrentDirectoryA(home_.c_str());
        UiTest::TearDown();
    }
    TempDir dir_;
    std::string home_, start_;
    // Declared before frame_, which keeps a pointer to it, so the log outlives the window object.
    std::vector<RECEIVED> log_;
    std::unique_ptr<RECORDING_WND> frame_;
};

TEST_F(ChooserTest, FilterTextBecomesDescriptionPatternPairsWithTheFirstSelected)
{
    const std::string long_description(250, 'a');
    struct {
        const char* label;
        std::string filter;
        FILTERS expected;
    } const cases[] = {
        {"one pair (the program's WAV filter)", "WAVEﾌｧｲﾙ (*.wav)|*.wav|", {{"WAVEﾌｧｲﾙ (*.wav)", "*.wav"}}},
        {"two pairs", "Sonabindﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.sbp)|*.sbp|全て (*.*)|*.*|",
         {{"Sonabindﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ (*.sbp)", "*.sbp"}, {"全て (*.*)", "*.*"}}},
        // 250 + "|*.wav|" is 257 bytes; the first 255 end in "|*.wa".
        {"only 255 bytes are used", long_description + "|*.wav|", {{long_description, "*.wa"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The answer is set before the call, because ChooseOpenFile returns only once the chooser
        // has closed.
        layer_test::AnswerFileChooser(dir_.file("sub/take.wav"));
        // The old text makes sure that the result replaces what the buffer held.
        char path[MAX_PATH] = "left over";
        EXPECT_TRUE(ChooseOpenFile(frame_->Window(), c.filter.c_str(), "wav", path, sizeof path));
        EXPECT_STREQ(path, dir_.file("sub/take.wav").c_str());
        auto records = layer_test::FileChooserRecords();
        ASSERT_FALSE(records.empty());
        const auto& r = records.back();
        EXPECT_EQ(r.filters, c.expected);
        // Filter indexes count from 1, so this is the first pair.
        EXPECT_EQ(r.filter_index, 1u);
        EXPECT_EQ(r.owner, frame_->Window());
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.flags, OPEN_FLAGS);
        EXPECT_EQ(r.default_ext, "wav");
        // Each case starts from the same folder, even if the choice moved the current directory.
        SetCurrentDirectoryA(start_.c_str());
    }
}

TEST_F(ChooserTest, SaveAddsTheDefaultExtensionAndTheFolderBecomesCurrent)
{
    struct {
        const char* label;
        std::string typed;
        std::string expected;  // under the temporary folder
    } const cases[] = {
        {"name without extension", "sub/mix", "sub/mix.wav"},
        {"name with an extension of its own", "sub/mix.raw", "sub/mix.raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::AnswerFileChooser(c.typed);
        std::string path = "left over";
        EXPECT_TRUE(ChooseSaveFile(frame_->Window(), "WAVEﾌｧｲﾙ (*.wav)|*.wav|", "wav", &path));
        // The typed name is relative and comes back absolute: "sub/mix" gives start_ +
        // "/sub/mix.wav", with the extension added just where the name has none.
        EXPECT_EQ(path, start_ + "/" + c.expected);
        const auto r = layer_test::FileChooserRecords().back();
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.flags, SAVE_FLAGS);
        EXPECT_EQ(r.start_dir, start_);
        EXPECT_EQ(CurrentDirectory(), start_ + "/sub");
        // Without this the second case would open in "sub", failing the start_dir check, and
        // "sub/mix.raw" would be resolved from there.
        SetCurrentDirectoryA(start_.c_str());
    }
}

TEST_F(ChooserTest, CancelOrAPathTooLongForTheBufferGivesFalseAndAnEmptyBuffer)
{
    struct {
        const char* label;
        bool cancel;
        size_t capacity;
    } const cases[] = {
        {"cancelled", true, MAX_PATH},
        {"chosen path does not fit", false, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.cancel)
            layer_test::CancelFileChooser();
        else
            layer_test::AnswerFileChooser(dir_.file("sub/take.wav"));
        // The array has MAX_PATH bytes in both cases; only the capacity passed on differs. With 8,
        // the path can't fit, as "sub/take.wav" alone has 12 characters.
        char path[MAX_PATH];
        std::strcpy(path, "junk");
        EXPECT_FALSE(ChooseOpenFile(frame_->Window(), "WAVEﾌｧｲﾙ (*.wav)|*.wav|", "wav", path, c.capacity));
        EXPECT_STREQ(path, "");
        // Holds for the path that doesn't fit as well: although a file was chosen, the current
        // directory stays where it was.
        EXPECT_EQ(CurrentDirectory(), start_);
    }
}

TEST_F(ChooserTest, ColourChooserStartsAtTheColourWithWhiteCustomColours)
{
    const std::vector<COLORREF> white(16, RGB(255, 255, 255));
    struct {
        const char* label;
        bool cancel;
        bool own_list;
        COLORREF expected;
    } const cases[] = {
        {"confirmed", false, false, RGB(1, 2, 3)},
        {"cancelled keeps the colour", true, false, RGB(200, 100, 50)},
        {"the caller's own custom colours", false, true, RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.cancel)
            layer_test::CancelColourChooser();
        else
            layer_test::AnswerColourChooser(RGB(1, 2, 3));
        COLORREF own[16];
        // Sixteen different colours, none of them white, so the caller's list can't be confused
        // with the default one or pass in the wrong order.
        for (int i = 0; i < 16; ++i)
            own[i] = RGB(i, 0, 0);
        COLORREF colour = RGB(200, 100, 50);
        // The result is true exactly when the chooser was confirmed. A null list asks for the
        // default custom colours.
        EXPECT_EQ(ChooseColour(frame_->Window(), &colour, c.own_list ? own : nullptr), !c.cancel);
        EXPECT_EQ(colour, c.expected);
        const auto r = layer_test::ColourChooserRecords().back();
        EXPECT_EQ(r.owner, frame_->Window());
        // The starting colour is the value held before the call, even where the answer has since
        // overwritten it.
        EXPECT_EQ(r.start, RGB(200, 100, 50));
        EXPECT_EQ(r.custom, c.own_list ? std::vector<COLORREF>(own, own + 16) : white);
    }
}

TEST_F(ChooserTest, PathBesideProgramReplacesTheProgramNameAfterEitherSeparator)
{
    // The program path has 1 + 300 + 9 = 310 bytes, and with "readme.txt" in place of the name the
    // result has 312.
    const std::string deep = "/" + std::string(300, 'd') + "/sonabind";  // beyond 259 bytes
    struct {
        const char* label;
        std::string program;
        std::string expected;
    } const cases[] = {
        {"native path", "/opt/sonabind/bin/sonabind", "/opt/sonabind/bin/readme.txt"},
        {"backslashes", "C:\\Tools\\Sonabind\\sonabind.exe", "C:\\Tools\\Sonabind\\readme.txt"},
        {"a long folder", deep, "/" + std::string(300, 'd') + "/readme.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        layer_test::SetProgramPath(c.program);
        EXPECT_EQ(PathBesideProgram("readme.txt", ProgramInstance()), c.expected);
        // The buffer works both ways: it brings the file name in and takes the full path out. 512
        // bytes hold even the 312-byte result and its terminator.
        char buffer[512] = "readme.txt";
        EXPECT_TRUE(PathBesideProgram(buffer, sizeof buffer, ProgramInstance()));
        EXPECT_STREQ(buffer, c.expected.c_str());
    }
    // A buffer too small for the result keeps the name and says so.
    layer_test::SetProgramPath(deep);
    // MAX_PATH bytes are too few for the 312-byte result, so the name must survive unchanged
    // rather than be cut or cleared.
    char small[MAX_PATH] = "readme.txt";
    EXPECT_FALSE(PathBesideProgram(small, sizeof small, ProgramInstance()));
    EXPECT_STREQ(small, "readme.txt");
    layer_test::SetProgramPath("");
}

}  // namespace
