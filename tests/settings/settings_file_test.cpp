/*
 * Checks the settings functions against real files holding [section] headers and key=value lines.
 * Each test that needs a file makes its own temporary folder, puts exact bytes there with PutText
 * or lets the writer create the file, and then compares either the value read back or the whole
 * file through GetText. Comparing whole files shows that a write changes one line and leaves the
 * rest alone, down to line breaks and comments. The later tests turn to values that cannot be
 * stored as they are, text encodings, failing writes, and links and file modes.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/wav_builder.h"

namespace {

// Writes the bytes as given, without touching line breaks, so a test can set up CRLF, a missing
// final break or a byte order mark exactly.
void PutText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The counterpart of PutText: raw bytes, so a changed line break or encoding shows up in the
// comparison.
std::string GetText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Lists whatever is in the folder, which reveals a temporary file left by a write. The iteration
// order is unspecified, so compare with a single name or sort first.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(SettingsFile, MissingFileSectionOrKeyGivesTheDefault) {
    TempDir dir;
    const struct {
        const char* label;
        const char* content;  // nullptr: no file
        const char* text;     // what the text reader gives
    } cases[] = {
        {"no file", nullptr, "def"},
        {"empty file", "", "def"},
        {"other section only", "[fmt]\ndt=5\n", "def"},
        {"key before any section", "dt=5\n[Window]\n", "def"},
        {"section without the key", "[Window]\nbf=5\n", "def"},
        {"key without equals sign", "[Window]\ndt\n", "def"},
        {"commented out", "[Window]\n;dt=5\n", "def"},
        {"empty value is a value for text only", "[Window]\ndt=\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A file per case, so that "no file" really has none and no case sees the content of
        // another.
        const std::string path = dir.file(std::string(c.label) + ".ini");
        if (c.content != nullptr) PutText(path, c.content);
        // 10 is expected in every row, even for "dt=", where the text reader gives the empty value
        // instead of its default.
        EXPECT_EQ(ReadSettingInt(path, "Window", "dt", 10), 10);
        EXPECT_EQ(ReadSettingText(path, "Window", "dt", "def"), c.text);
    }
    // A missing folder counts as a missing file and is no error for the reader.
    EXPECT_EQ(ReadSettingInt(dir.file("no/such/folder.ini"), "Window", "dt", 10), 10);
    EXPECT_EQ(ReadSettingText(dir.path(), "Window", "dt", "def"), "def");  // a folder, not a file
}

// The integer reader takes a leading number and ignores the rest, while the text reader gives the
// value without outer blanks and one pair of quotes.
TEST(SettingsFile, ReadsValuesAsPrivateProfileFilesDo) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    const struct {
        const char* label;
        const char* line;
        int32_t number;
        const char* text;
    } cases[] = {
        {"negative", "k=-5", -5, "-5"},
        {"leading number", "k=12abc", 12, "12abc"},
        {"no number", "k=abc", 0, "abc"},
        {"blanks and plus", "  k \t=  +7  ", 7, "+7"},
        {"quoted number", "k=\"12\"", 12, "12"},
        {"quoted blanks kept", "k=\" a \"", 0, " a "},
        {"lone quote kept", "k=\"", 0, "\""},
        {"empty value", "k=", 99, ""},
        {"second equals sign is value", "k=1=2", 1, "1=2"},
        {"int32 max", "k=2147483647", INT32_MAX, "2147483647"},
        {"int32 min", "k=-2147483648", INT32_MIN, "-2147483648"},
        {"beyond max clamps", "k=99999999999", INT32_MAX, "99999999999"},
        {"far beyond min clamps", "k=-99999999999999999999999", INT32_MIN, "-99999999999999999999999"},
        {"crlf line", "k=3\r", 3, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The line break is added here, so "k=3\r" becomes a CRLF line whose carriage return must
        // not end up in the value.
        PutText(path, std::string("[s]\n") + c.line + "\n");
        // The default 99 differs from 0 to tell two cases apart: "abc" is a value without a number
        // and gives 0, while an empty value gives the default.
        EXPECT_EQ(ReadSettingInt(path, "s", "k", 99), c.number);
        EXPECT_EQ(ReadSettingText(path, "s", "k", "def"), c.text);
    }
}

TEST(SettingsFile, NamesCompareWithoutCaseAndTheFirstMatchWins) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    PutText(path,
            "dt=1\n"
            "[Other]\n"
            "dt=2\n"
            "[WINDOW]\n"
            " DT = 3\n"
            "dt=4\n"
            "[ window ]\n"
            "dt=5\n"
            "bf=6\n");
    // "dt=1" stands before any section and "dt=2" in another one. [WINDOW] matches without regard
    // to case, and its " DT = 3" comes ahead of "dt=4".
    EXPECT_EQ(ReadSettingInt(path, "Window", "dt", 0), 3);
    EXPECT_EQ(ReadSettingInt(path, "window", "BF", 0), 6);  // only in the second copy of the section
    EXPECT_EQ(ReadSettingInt(path, "OTHER", "Dt", 0), 2);

    // Writing picks the same line as reading: " DT = 3" becomes "dt=7", in the caller's spelling
    // and without blanks, and the later "dt=4" stays.
    ASSERT_TRUE(WriteSettingInt(path, "Window", "dt", 7));
    // The key exists in the second copy of the section alone, so it is replaced there. Adding it
    // to the first copy would leave two lines for one key.
    ASSERT_TRUE(WriteSettingInt(path, "Window", "bf", 8));
    ASSERT_TRUE(WriteSettingInt(path, "Window", "new", 9));  // goes to the first copy
    EXPECT_EQ(GetText(path),
              "dt=1\n"
              "[Other]\n"
              "dt=2\n"
              "[WINDOW]\n"
              "dt=7\n"
              "dt=4\n"
              "new=9\n"
              "[ window ]\n"
              "dt=5\n"
              "bf=8\n");
    // Reading after the writes must find the new values, or a line was put where the reader does
    // not look first.
    EXPECT_EQ(ReadSettingInt(path, "Window", "dt", 0), 7);
    EXPECT_EQ(ReadSettingInt(path, "Window", "new", 0), 9);
}

TEST(SettingsFile, WritingCreatesTheFileAndTheSection) {
    TempDir dir;
    const std::string path = dir.file("sonabind.ini");
    ASSERT_TRUE(WriteSettingInt(path, "Window", "dt", 10));
    EXPECT_EQ(GetText(path), "[Window]\ndt=10\n");
    ASSERT_TRUE(WriteSettingInt(path, "fmt", "srate", 44100));
    // The new key goes to the end of its own section, ahead of [fmt], although [fmt] was written
    // before it.
    ASSERT_TRUE(WriteSettingInt(path, "Window", "bf", 5));
    EXPECT_EQ(GetText(path), "[Window]\ndt=10\nbf=5\n[fmt]\nsrate=44100\n");
    // The settings file stands alone in the folder, so the three writes left no helper file
    // behind.
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"sonabind.ini"});
}

TEST(SettingsFile, ReplacingAKeyKeepsEveryOtherLine) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    // Written elsewhere: CRLF breaks, a comment, a blank line between sections, no final break.
    PutText(path,
            "; kept as it is\r\n"
            "[Window]\r\n"
            "x=10\r\n"
            "div = 50   \r\n"
            "odd line\r\n"
            "\r\n"
            "[fmt]\r\n"
            "srate=22050\r\n"
            "file=a.wav");
    // The line is rewritten whole: "div = 50   " loses its blanks and becomes "div=30", but keeps
    // the CRLF of the file.
    ASSERT_TRUE(WriteSettingInt(path, "Window", "div", 30));
    // A new key is placed after the last line with content, "odd line", so the blank line goes on
    // separating the sections.
    ASSERT_TRUE(WriteSettingDouble(path, "Window", "mg1", 0.05));
    // The last line had no break. It must get one before "ch=2" is added, or the two would run
    // together as "file=a.wavch=2".
    ASSERT_TRUE(WriteSettingInt(path, "fmt", "ch", 2));
    EXPECT_EQ(GetText(path),
              "; kept as it is\r\n"
              "[Window]\r\n"
              "x=10\r\n"
              "div=30\r\n"
              "odd line\r\n"
              "mg1=0.050000\r\n"
              "\r\n"
              "[fmt]\r\n"
              "srate=22050\r\n"
              "file=a.wav\r\n"
              "ch=2\r\n");
}

// Several keys in one save leave the file as one write each would, skipping what cannot be stored.
TEST(SettingsFile, SeveralKeysInOneSaveLeaveWhatOneWriteEachWould) {
    // Both files start from the same text. One gets a single save with several keys, the other a
    // write per key, and the bytes must agree.
    TempDir dir;
    const std::string one = dir.file("one.ini");
    const std::string each = dir.file("each.ini");
    const std::string start = "[Window]\r\nx=10\r\nodd line\r\n\r\n[fmt]\r\nsrate=22050";
    PutText(one, start);
    PutText(each, start);
    EXPECT_TRUE(WriteSettingTexts(one, "Window", {{"x", "3"}, {"w", " padded "}, {"cur", "/tmp"}}));
    ASSERT_TRUE(WriteSettingText(each, "Window", "x", "3"));
    ASSERT_TRUE(WriteSettingText(each, "Window", "w", " padded "));
    ASSERT_TRUE(WriteSettingText(each, "Window", "cur", "/tmp"));
    EXPECT_EQ(GetText(one), GetText(each));

    // The result is false as soon as one pair is refused, here a key with "=" and a value with a
    // line feed, yet the valid "h" is still stored. False therefore does not mean that the file is
    // unchanged.
    EXPECT_FALSE(WriteSettingTexts(one, "Window", {{"a=b", "1"}, {"y", "two\nlines"}, {"h", "7"}}));
    ASSERT_TRUE(WriteSettingText(each, "Window", "h", "7"));
    EXPECT_EQ(GetText(one), GetText(each));
    const std::string before = GetText(one);
    // With no pair left to store, the file keeps its bytes.
    EXPECT_FALSE(WriteSettingTexts(one, "Window", {{"", "1"}}));
    EXPECT_EQ(GetText(one), before);
}

TEST(SettingsFile, AByteOrderMarkBeforeTheFirstSectionIsKept) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    PutText(path, "\xEF\xBB\xBF[Window]\ndt=5\n");
    // If the mark were taken as part of the line, "[Window]" would not be seen as a section and
    // the default 10 would come back.
    EXPECT_EQ(ReadSettingInt(path, "Window", "dt", 10), 5);
    ASSERT_TRUE(WriteSettingInt(path, "Window", "bf", 6));
    EXPECT_EQ(GetText(path), "\xEF\xBB\xBF[Window]\ndt=5\nbf=6\n");
}

TEST(SettingsFile, NumbersAreWrittenAsPercentDAndPercentF) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    // The smallest int32 has no positive counterpart, so code that negates before printing or
    // parsing would fail here.
    ASSERT_TRUE(WriteSettingInt(path, "Window", "x", INT32_MIN));
    EXPECT_EQ(GetText(path), "[Window]\nx=-2147483648\n");
    EXPECT_EQ(ReadSettingInt(path, "Window", "x", 0), INT32_MIN);

    const struct {
        const char* label;
        double value;
        const char* text;
    } forms[] = {
        {"zoom", 0.05, "0.050000"},
        {"small zoom rounds up", 0.00000076, "0.000001"},
        {"below half a millionth", 0.0000004, "0.000000"},
        {"third", 1.0 / 3.0, "0.333333"},
        {"whole", 2.0, "2.000000"},
        {"negative", -1.0, "-1.000000"},
        {"large", 123456789.0, "123456789.000000"},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.label);
        // Six decimals, rounded: 0.00000076 is 0.76 millionths and becomes 0.000001, while
        // 0.0000004 is 0.4 millionths and becomes 0. Such small values do not survive being
        // stored.
        ASSERT_TRUE(WriteSettingDouble(path, "Window", "mg1", f.value));
        EXPECT_EQ(ReadSettingText(path, "Window", "mg1", ""), f.text);
    }
}

// Accepts plain decimal numbers and stops at the first character that does not fit: "1e" is 1, as
// its exponent has no digits, and "7,5" is 7. Words such as "inf", hexadecimal and an overflowing
// "1e999" give 0, so callers get no infinity or NaN from these.
TEST(SettingsFile, ParsesTheLeadingDecimalFraction) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.050000", 0.05}, {"-1", -1.0},    {"1.5abc", 1.5}, {"2.5e-3", 0.0025}, {" .5", 0.5},
        {"+3.", 3.0},       {"1e", 1.0},     {"abc", 0.0},    {"", 0.0},          {"-", 0.0},
        {"inf", 0.0},       {"nan", 0.0},    {"1e999", 0.0},  {"0x10", 0.0},      {"7,5", 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseSettingDouble(c.text), c.value);
    }
}

TEST(SettingsFile, ValuesThatWouldNotReadBackAreQuotedOrRefused) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    // Outer blanks are trimmed on reading, so such a value is stored in quotes.
    ASSERT_TRUE(WriteSettingText(path, "fmt", "file", " padded.wav "));
    // Reading strips one pair of quotes, so a value that has its own gets a second pair to lose.
    ASSERT_TRUE(WriteSettingText(path, "fmt", "q", "\"quoted\""));
    // Stored without quotes, and read back as an empty text and not as the default.
    ASSERT_TRUE(WriteSettingText(path, "fmt", "e", ""));
    EXPECT_EQ(GetText(path), "[fmt]\nfile=\" padded.wav \"\nq=\"\"quoted\"\"\ne=\n");
    EXPECT_EQ(ReadSettingText(path, "fmt", "file", ""), " padded.wav ");
    EXPECT_EQ(ReadSettingText(path, "fmt", "q", ""), "\"quoted\"");
    EXPECT_EQ(ReadSettingText(path, "fmt", "e", "def"), "");

    // The refused cases below would break the file's structure or be read back differently. The
    // first would even add a [Window] section with its own "dt" line. Hence the file must keep
    // these bytes throughout.
    const std::string before = GetText(path);
    const struct {
        const char* label;
        const char* section;
        const char* key;
        std::string value;
    } refused[] = {
        {"line feed in value", "fmt", "file", "a\n[Window]\ndt=0"},
        {"carriage return in value", "fmt", "file", "a\rb"},
        {"empty section", "", "file", "a"},
        {"empty key", "fmt", "", "a"},
        {"equals sign in key", "fmt", "a=b", "a"},
        {"bracket in section", "f]mt", "file", "a"},
        {"blank around key", "fmt", " file", "a"},
        {"null names", nullptr, nullptr, "a"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.label);
        EXPECT_FALSE(WriteSettingText(path, r.section, r.key, r.value));
    }
    EXPECT_EQ(GetText(path), before);
}

TEST(SettingsFile, NonAsciiPathsAreStoredInCodePage932) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    // ユ 8386, ー 815B, ザ 8355, 音 89B9 in code page 932.
    ASSERT_TRUE(WriteSettingText(path, "Window", "cur", "/home/ユーザー/音"));
    // The second byte of ー is 0x5B, which is "[" in ASCII, so the parser must not mistake a byte
    // inside a value for a section header.
    EXPECT_EQ(GetText(path), "[Window]\ncur=/home/\x83\x86\x81\x5B\x83\x55\x81\x5B/\x89\xB9\n");
    EXPECT_EQ(ReadSettingText(path, "Window", "cur", ""), "/home/ユーザー/音");

    // Hangul is not in code page 932: stored as UTF-8, and read back all the same.
    ASSERT_TRUE(WriteSettingText(path, "fmt", "file", "/tmp/한국어.wav"));
    EXPECT_NE(GetText(path).find("file=/tmp/한국어.wav\n"), std::string::npos);
    // The file now mixes two encodings, so the reader has to decide for each value and not once
    // for the whole file.
    EXPECT_EQ(ReadSettingText(path, "fmt", "file", ""), "/tmp/한국어.wav");
    // The second write must have kept the older line's bytes as they were, without converting
    // them.
    EXPECT_EQ(ReadSettingText(path, "Window", "cur", ""), "/home/ユーザー/音");
}

// Runs the write in a child whose file-size limit is below what the new file needs.
bool WriteUnderSizeLimit(const std::string& path, const std::string& value, rlim_t limit_bytes) {
    // A child process, because a lowered hard limit cannot be raised again without privileges and
    // would hamper the remaining tests.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process. When it is ignored, the write past the limit
        // fails with an error, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {limit_bytes, limit_bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        // The exit code is 0 when the write reported failure, as the caller hopes. _exit skips the
        // exit handlers and buffers inherited from the test program.
        _exit(WriteSettingText(path, "fmt", "file", value) ? 1 : 0);
    }
    int status = 0;
    // Trouble with the child counts as true, so the caller's EXPECT_FALSE fails instead of passing
    // without a test.
    if (child < 0 || waitpid(child, &status, 0) != child) return true;
    // False needs a normal exit with code 0; a crash, a signal or code 3 from the failed limit all
    // give true.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SettingsFile, AFailedWriteReportsFalseAndLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("s.ini");
    const std::string old_content = "[Window]\r\ndt=10\r\n[fmt]\r\nfile=old.wav\r\n";
    PutText(path, old_content);

    // The value alone has 4004 bytes, well over the limit of 1024, while the old file is far below
    // it.
    EXPECT_FALSE(WriteUnderSizeLimit(path, std::string(4000, 'n') + ".wav", 1024));
    EXPECT_EQ(GetText(path), old_content);
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"s.ini"});  // no temporary left

    EXPECT_FALSE(WriteSettingInt(dir.file("missing/s.ini"), "Window", "dt", 1));
    // The writer makes no folders on its way to the file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_FALSE(WriteSettingInt(dir.path(), "Window", "dt", 1));  // a folder
    EXPECT_FALSE(WriteSettingInt("", "Window", "dt", 1));
}

TEST(SettingsFile, ReplacingKeepsTheModeAndFollowsALink) {
    TempDir dir;
    const std::string target = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    PutText(target, "[Window]\ndt=1\n");
    // A mode that a newly created file would not normally get, so a replacement that forgets to
    // copy it is noticed.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    ASSERT_TRUE(WriteSettingInt(link, "Window", "dt", 2));
    // Replacing the file under the link's own name would have turned the link into a plain file
    // and left the target with its old content.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(GetText(target), "[Window]\ndt=2\n");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
