// Path pieces, the file test and vertical text.
#include "ui_fixture.h"

#include <sys/stat.h>

#include <cstdio>

#include "support/wav_builder.h"
#include "ui/ui_helpers.h"

namespace {

// The cases share no state: each builds its own buffers, folder or pictures, runs a table of
// inputs through one helper and compares the outcome with the table or with a drawing made by
// hand.
class HelpersTest : public UiTest {};

TEST_F(HelpersTest, StripDirectoryKeepsTheLastComponentAfterEitherSeparator)
{
    // The cut falls after the last separator of either kind, so a path that ends in one leaves an
    // empty string and a path without one stays whole. In UTF-8 the bytes of a multi-byte
    // character are 0x80 or higher, so none can pass for a slash or backslash.
    struct {
        const char* label;
        const char* path;
        const char* expected;
    } const cases[] = {
        {"native path", "/home/user/take1.wav", "take1.wav"},
        {"backslashes", "C:\\Sounds\\take1.wav", "take1.wav"},
        {"both kinds, backslash last", "/home/user\\take1.wav", "take1.wav"},
        {"both kinds, slash last", "C:\\Sounds/take1.wav", "take1.wav"},
        {"bare file name", "take1.wav", "take1.wav"},
        {"folder only", "/home/user/", ""},
        {"empty", "", ""},
        {"UTF-8 names", "/音声/素材/ドラム.wav", "ドラム.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The char overload works in place and needs a writable copy. A new case must fit 64 bytes
        // with its terminator, or snprintf cuts the path before the helper sees it.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s", c.path);
        StripDirectory(buffer);
        EXPECT_STREQ(buffer, c.expected);
        std::string text = c.path;
        StripDirectory(&text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(HelpersTest, FileExistsOnlyForAFileThatOpensForReading)
{
    TempDir dir;
    WriteFileBytes(dir.file("take.wav"), {1, 2, 3});
    WriteFileBytes(dir.file("empty.wav"), {});
    // The folder and the pipe also end in .wav and grant their owner read access, so only their
    // kind can explain a false result.
    ASSERT_EQ(mkdir(dir.file("folder.wav").c_str(), 0700), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open in
    // FileExists would hang the test here instead of failing it.
    ASSERT_EQ(mkfifo(dir.file("pipe.wav").c_str(), 0600), 0);
    struct {
        const char* label;
        std::string path;
        bool exists;
    } const cases[] = {
        {"file", dir.file("take.wav"), true},
        {"empty file", dir.file("empty.wav"), true},
        {"missing", dir.file("none.wav"), false},
        {"folder", dir.file("folder.wav"), false},
        {"named pipe (must not wait for a writer)", dir.file("pipe.wav"), false},
        {"empty path", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FileExists(c.path), c.exists);
        EXPECT_EQ(FileExists(c.path.c_str()), c.exists);
    }
}

// A white memory picture with a black font selected, for comparing text drawings.
class PICTURE {
public:
    PICTURE(HFONT font)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, W, H);
        old_bitmap_ = SelectObject(dc_, bitmap_);
        old_font_ = SelectObject(dc_, font);
        RECT all{0, 0, W, H};
        // A new bitmap has no defined content; both SameAs and Blank rely on this white start.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc_, RGB(0, 0, 0));
        SetBkMode(dc_, TRANSPARENT);
    }
    ~PICTURE()
    {
        // The old objects go back first, because a bitmap still selected into a DC cannot be
        // deleted. The font is only deselected, since it belongs to the caller.
        SelectObject(dc_, old_font_);
        SelectObject(dc_, old_bitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    bool SameAs(const PICTURE& other) const
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (GetPixel(dc_, x, y) != GetPixel(other.dc_, x, y))
                    return false;
        return true;
    }
    bool Blank() const
    {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (GetPixel(dc_, x, y) != RGB(255, 255, 255))
                    return false;
        return true;
    }
    static constexpr int W = 40;
    static constexpr int H = 80;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    HGDIOBJ old_font_ = nullptr;
};

TEST_F(HelpersTest, VerticalTextStacksWholeCharactersOneCellBelowTheOther)
{
    HFONT font = MakeFont(10, false, false, "ＭＳ ゴシック");
    ASSERT_TRUE(font);
    struct {
        const char* label;
        const char* text;
        int length_bytes;
        std::vector<std::string> drawn;  // the characters expected, top to bottom
    } const cases[] = {
        {"the number 12", "12", 2, {"1", "2"}},
        {"three digits", "256", 3, {"2", "5", "6"}},
        {"length shorter than the text", "12", 1, {"1"}},
        {"stops at the end of the text", "7", 5, {"7"}},
        {"a multi-byte character is one step", "音1", 4, {"音", "1"}},
        {"a character cut by the length is left out", "1音", 3, {"1"}},
        {"nothing for a zero length", "12", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PICTURE drawn(font);
        DrawVerticalText(drawn.dc(), 3, 2, c.text, c.length_bytes);
        // The same characters put by hand: each at the left, one measured cell height lower.
        PICTURE expected(font);
        // Starts at the same point (3, 2) that DrawVerticalText was given; the two must change
        // together.
        int y = 2;
        for (const std::string& ch : c.drawn) {
            SIZE extent;
            ASSERT_TRUE(GetTextExtentPoint32A(expected.dc(), ch.data(), int(ch.size()), &extent));
            ASSERT_GT(extent.cy, 0);
            TextOutA(expected.dc(), 3, y, ch.data(), int(ch.size()));
            y += extent.cy;
        }
        // Without this check, two pictures that both stayed white would count as a match.
        EXPECT_EQ(drawn.Blank(), c.drawn.empty());
        EXPECT_TRUE(drawn.SameAs(expected));
    }
    // The pictures of each round are already destroyed here, so no DC still holds the font.
    DeleteObject(font);
}

}  // namespace
