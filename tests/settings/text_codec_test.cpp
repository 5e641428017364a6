#include "model/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct ENCODE_CASE {
    const char* label;
    std::string text;    // UTF-8
    std::string stored;  // expected stored bytes
};

TEST(TextCodec, EncodesToCp932OnlyWhereItReadsBackTheSame) {
    // Shift-JIS codes from the code page 932 table: テ 8365, ス 8358, ト 8367, 音 89B9,
    // half-width ｻ BB, ﾝ DD, ﾌ CC, ﾟ DF, ﾙ D9.
    const ENCODE_CASE cases[] = {
        {"empty", "", ""},
        {"ascii path", "C:\\wav\\take 1.wav", "C:\\wav\\take 1.wav"},
        {"katakana", "テスト", "\x83\x65\x83\x58\x83\x67"},
        {"path with kanji", "/home/a/音.wav", "/home/a/\x89\xB9.wav"},
        {"half-width katakana", "ｻﾝﾌﾟﾙ", "\xBB\xDD\xCC\xDF\xD9"},
        // ﾃｱ would be C3 B1, which is also the UTF-8 of "ñ": read back it would change.
        {"cp932 bytes that look like utf-8", "ﾃｱ", "ﾃｱ"},
        // The wave dash maps to 8160, which decodes as the full-width tilde.
        {"wave dash", "a\xE3\x80\x9C" "b", "a\xE3\x80\x9C" "b"},
        // The yen sign maps to 5C, the backslash.
        {"yen sign", "¥100", "¥100"},
        {"hangul", "한국어.wav", "한국어.wav"},
        {"one character cp932 lacks", "テスト😀", "テスト😀"},
        {"not utf-8 at all", std::string("a\xFF" "b"), std::string("a\xFF" "b")},
    };
    for (const ENCODE_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EncodeStoredText(c.text), c.stored);
        if (IsValidUtf8(c.text)) {
            EXPECT_EQ(DecodeStoredText(EncodeStoredText(c.text)), c.text);
        }
    }
}

struct DECODE_CASE {
    const char* label;
    std::string stored;
    std::string text;  // expected UTF-8
};

TEST(TextCodec, DecodesUtf8AsItIsAndEverythingElseAsCp932) {
    const DECODE_CASE cases[] = {
        {"ascii", "readme.txt", "readme.txt"},
        {"cp932 katakana", "\x83\x65\x83\x58\x83\x67", "テスト"},
        {"cp932 backslash after a trail byte", "\x95\x5C\\x", "表\\x"},  // 955C is 表
        {"utf-8 wins over cp932", "\xC3\xB1", "ñ"},
        {"utf-8 kanji", "音", "音"},
        {"undefined byte", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
        {"lead byte before ascii", "A\x85" "A", "A\xEF\xBF\xBD" "A"},
        {"cut-off double byte", "\x83\x65\x83", "テ\xEF\xBF\xBD"},
        {"bytes above the table", "\xFD\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong utf-8 reads as half-width kana", "\xC0\xAF", "ﾀｯ"},
    };
    for (const DECODE_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DecodeStoredText(c.stored), c.text);
    }
}

TEST(TextCodec, Utf8Validation) {
    const struct {
        const char* label;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ascii", "abc", true},
        {"four-byte", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"stray continuation", "\x80", false},
        {"truncated", "\xE3\x81", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextCodec, ConvertsOnSeveralThreadsAtOnce) {
    const std::string text = "/音声/テスト-ｻﾝﾌﾟﾙ.wav";
    const std::string stored = EncodeStoredText(text);
    ASSERT_NE(stored, text);
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (EncodeStoredText(text) != stored || DecodeStoredText(stored) != text) ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
