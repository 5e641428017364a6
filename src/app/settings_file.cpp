#include "app/settings_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "model/file_save.h"
#include "model/text_codec.h"

namespace {

// One line of the file: [begin, end) is its text, [end, next) its line break.
struct LINE {
    size_t begin = 0;
    size_t end = 0;
    // Equal to end when the file stops without a line break; WriteSettingText uses that to see
    // whether it must add one.
    size_t next = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// [*begin, *end) with blanks at both ends removed.
void TrimRange(const std::string& text, size_t* begin, size_t* end) {
    while (*begin < *end && IsBlank(text[*begin])) ++*begin;
    while (*end > *begin && IsBlank(text[*end - 1])) --*end;
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    TrimRange(text, &begin, &end);
    return text.substr(begin, end - begin);
}

// Only ASCII letters are folded, whatever the locale; bytes of multi-byte characters must match
// exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& text, size_t begin, size_t end, const char* name) {
    const size_t length = std::strlen(name);
    if (end - begin != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (LowerAscii(text[begin + i]) != LowerAscii(name[i])) return false;
    }
    return true;
}

// Splits into lines; a line break is "\n" or "\r\n" (a "\r" before "\n" is not part of the text).
std::vector<LINE> SplitLines(const std::string& text) {
    std::vector<LINE> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        LINE line;
        line.begin = pos;
        const size_t newline = text.find('\n', pos);
        if (newline == std::string::npos) {
            line.end = text.size();
            line.next = text.size();
        } else {
            // For "a\r\nb" the first line is begin 0, end 1, next 3. The test against pos keeps
            // the look-back inside the current line, and inside the string when the file starts
            // with a line break.
            line.end = (newline > pos && text[newline - 1] == '\r') ? newline - 1 : newline;
            line.next = newline + 1;
        }
        lines.push_back(line);
        pos = line.next;
    }
    // A byte-order mark, as some editors leave, is kept but not read as part of the first line.
    if (!lines.empty() && text.compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].begin = 3;
    return lines;
}

// When the line opens a section, sets [*name_begin, *name_end) to its trimmed name.
bool SectionNameOf(const std::string& text, const LINE& line, size_t* name_begin, size_t* name_end) {
    size_t begin = line.begin;
    size_t end = line.end;
    TrimRange(text, &begin, &end);
    if (begin == end || text[begin] != '[') return false;
    ++begin;
    const size_t close = text.find(']', begin);
    // The search runs on past the line, so a bracket found beyond end does not count. "[Window] x"
    // and an unclosed "[Window" both give the name "Window".
    if (close != std::string::npos && close < end) end = close;
    TrimRange(text, &begin, &end);
    *name_begin = begin;
    *name_end = end;
    return true;
}

// When the line is a key, sets the trimmed ranges of its name and value.
bool KeyOf(const std::string& text, const LINE& line, size_t* key_begin, size_t* key_end,
           size_t* value_begin, size_t* value_end) {
    size_t begin = line.begin;
    size_t end = line.end;
    TrimRange(text, &begin, &end);
    if (begin == end || text[begin] == ';' || text[begin] == '[') return false;
    const size_t equals = text.find('=', begin);
    // The first equals sign splits the line, so "a = b=c" has the key "a" and the value "b=c". One
    // found on a later line means this line is no key.
    if (equals == std::string::npos || equals >= end) return false;
    *key_begin = begin;
    *key_end = equals;
    TrimRange(text, key_begin, key_end);
    *value_begin = equals + 1;
    *value_end = end;
    TrimRange(text, value_begin, value_end);
    return true;
}

// Where a key is, or would go, in the file's lines.
struct KEY_PLACE {
    bool section_found = false;
    size_t insert_after = 0;  // last non-blank line of the first matching section
    bool key_found = false;
    size_t key_line = 0;
    // The value range is meaningful only when key_found is set.
    size_t value_begin = 0;
    size_t value_end = 0;
};

KEY_PLACE FindKey(const std::string& text, const std::vector<LINE>& lines, const char* section,
                  const char* key) {
    KEY_PLACE place;
    bool in_section = false;
    bool in_first_section = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t b = 0;
        size_t e = 0;
        if (SectionNameOf(text, lines[i], &b, &e)) {
            // Sections may repeat: keys are looked for in all of those with this name and the
            // first match wins, while a new key goes into the first of them.
            in_section = EqualNoCase(text, b, e, section);
            in_first_section = in_section && !place.section_found;
            if (in_first_section) {
                place.section_found = true;
                // The header itself is the insertion point until a non-blank line follows, which
                // covers an empty section.
                place.insert_after = i;
            }
            continue;
        }
        if (!in_section) continue;
        if (in_first_section) {
            size_t lb = lines[i].begin;
            size_t le = lines[i].end;
            TrimRange(text, &lb, &le);
            // Blank lines do not move the insertion point. For "[Window]", "x=1", an empty line
            // and "[fmt]", a new key goes right after "x=1" and the empty line still separates the
            // sections.
            if (lb != le) place.insert_after = i;
        }
        size_t kb = 0;
        size_t ke = 0;
        size_t vb = 0;
        size_t ve = 0;
        if (KeyOf(text, lines[i], &kb, &ke, &vb, &ve) && EqualNoCase(text, kb, ke, key)) {
            place.key_found = true;
            place.key_line = i;
            place.value_begin = vb;
            place.value_end = ve;
            return place;
        }
    }
    return place;
}

// Reads a whole file. *missing is set when it does not exist; false on any other failure.
bool ReadWholeFile(const std::string& path, std::string* content, bool* missing, struct stat* info) {
    content->clear();
    *missing = false;
    // Non-blocking so that a named pipe is refused by the check below rather than waited on;
    // reads of a regular file are not affected.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *missing = (errno == ENOENT);
        return false;
    }
    // Folders, pipes and devices are refused, so the loop below reads regular files only.
    bool ok = fstat(fd, info) == 0 && S_ISREG(info->st_mode);
    char buffer[8192];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again. An error later in the file leaves partial
        // text in content, so callers must check the result before using it.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        content->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return ok;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool IsPlainSectionName(const char* name) {
    if (name == nullptr) return false;
    const std::string text(name);
    // FindKey compares trimmed names that end at the first "]", so a name breaking these rules
    // would never be found again and each write would add another section.
    return !text.empty() && Trimmed(text) == text && text.find_first_of("]\r\n") == std::string::npos;
}

bool IsPlainKeyName(const char* name) {
    if (name == nullptr) return false;
    const std::string text(name);
    // A leading "[" or ";" would make the written line read as a section or a comment, and an "="
    // would cut the name short.
    return !text.empty() && Trimmed(text) == text && text[0] != '[' && text[0] != ';' &&
           text.find_first_of("=\r\n") == std::string::npos;
}

// The raw stored value of a key, or false when the file, section or key is missing.
bool FindRawValue(const std::string& path, const char* section, const char* key, std::string* raw) {
    if (section == nullptr || key == nullptr) return false;
    std::string content;
    bool missing = false;
    struct stat info;
    // Missing and unreadable files look the same to readers, who then use their default; only the
    // writer tells them apart.
    if (!ReadWholeFile(path, &content, &missing, &info)) return false;
    const std::vector<LINE> lines = SplitLines(content);
    const KEY_PLACE place = FindKey(content, lines, section, key);
    if (!place.key_found) return false;
    *raw = content.substr(place.value_begin, place.value_end - place.value_begin);
    return true;
}

std::string Unquoted(const std::string& raw) {
    // One pair of quotes is removed, so ""a"" gives "a" with its own quotes. A lone quote is too
    // short to be a pair and stays.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') return raw.substr(1, raw.size() - 2);
    return raw;
}

}  // namespace

bool MakeFoldersAbove(const std::string& path) {
    // The search starts past a leading slash, so the root is not created, and the part after the
    // last slash is left alone as the file name. "/a/b/c.ini" makes "/a" and then "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        // A folder that already exists is the normal case and not an error; new ones are open to
        // their owner only.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

int32_t ParseSettingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop once past the int32 range, so no digit count overflows.
    int64_t magnitude = 0;
    // This is 2147483648, the magnitude of INT32_MIN, one more than the largest positive value.
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Further digits are skipped without being added once the limit is passed. The largest
        // possible result is 2147483648 * 10 + 9, well within 64 bits.
        if (magnitude <= limit) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    // Out-of-range numbers stop at the nearest end: "99999999999" gives INT32_MAX. Parsing ends at
    // the first other character, so "12px" gives 12 and "abc" gives 0.
    if (negative) return magnitude >= limit ? INT32_MIN : static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

double ParseSettingDouble(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Take only the decimal form (digits, point, exponent): no "inf", "nan" or hexadecimal.
    const size_t start = i;
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while "."
    // alone gives 0.
    size_t digits = 0;
    auto is_digit = [&text](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (; is_digit(i); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; is_digit(i); ++i) ++digits;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only when a digit follows, so "2e" and "2e+" read as 2.
        if (is_digit(j)) {
            while (is_digit(j)) ++j;
            i = j;
        }
    }
    double value = 0.0;
    // std::from_chars ignores the locale, so the point is the decimal mark everywhere. It does not
    // accept a leading plus, which is why the sign was taken off above.
    const auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
    // A number too large for a double, such as "1e999", counts as unreadable and gives 0.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

std::string FormatSettingDouble(double value) {
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return "0.000000";
    return std::string(buffer, result.ptr);
}

int32_t ReadSettingInt(const std::string& path, const char* section, const char* key, int32_t def) {
    std::string raw;
    if (!FindRawValue(path, section, key, &raw)) return def;
    const std::string value = Unquoted(raw);
    // A key with nothing after the equals sign, or only a pair of quotes, counts as missing; text
    // that is not a number does not, and gives 0.
    if (value.empty()) return def;
    return ParseSettingInt(value);
}

std::string ReadSettingText(const std::string& path, const char* section, const char* key,
                            const std::string& def) {
    std::string raw;
    if (!FindRawValue(path, section, key, &raw)) return def;
    // Quotes come off before decoding, the reverse of the order in WriteSettingText. Unlike in
    // ReadSettingInt, an existing key with an empty value does not fall back to def.
    return DecodeStoredText(Unquoted(raw));
}

namespace {

// The key's line as stored: a value with blanks at either end or in quotes goes in quotes. False
// for names or values that cannot be stored.
bool StoredKeyLine(const char* section, const char* key, const std::string& value, std::string* line) {
    if (!IsPlainSectionName(section) || !IsPlainKeyName(key)) return false;
    std::string stored = EncodeStoredText(value);
    if (HasLineBreak(stored)) return false;
    const bool enclosed = stored.size() >= 2 && stored.front() == '"' && stored.back() == '"';
    if (enclosed || Trimmed(stored) != stored) stored = "\"" + stored + "\"";
    *line = std::string(key) + "=" + stored;
    return true;
}

// The content with the key's line replaced, or added at the end of its section, or in a new
// section at the end.
std::string WithKeyLine(const std::string& content, const char* section, const char* key,
                        const std::string& key_line) {
    const std::vector<LINE> lines = SplitLines(content);
    // New lines follow the file's own line breaks.
    const std::string eol = (!lines.empty() && lines[0].next - lines[0].end == 2) ? "\r\n" : "\n";
    const KEY_PLACE place = FindKey(content, lines, section, key);
    if (place.key_found) {
        const LINE& line = lines[place.key_line];
        return content.substr(0, line.begin) + key_line + content.substr(line.end);
    }
    if (place.section_found) {
        const LINE& after = lines[place.insert_after];
        const bool has_break = after.next > after.end;
        return content.substr(0, after.next) + (has_break ? "" : eol) + key_line + eol + content.substr(after.next);
    }
    std::string updated = content;
    if (!updated.empty() && updated.back() != '\n') updated += eol;
    updated += "[" + std::string(section) + "]" + eol + key_line + eol;
    return updated;
}

}  // namespace

bool WriteSettingTexts(const std::string& path, const char* section,
                       const std::vector<std::pair<const char*, std::string>>& values) {
    if (path.empty()) return false;
    const std::string& target = path;  // a link is read and saved through
    std::string content;
    bool missing = false;
    struct stat info;
    const bool existed = ReadWholeFile(target, &content, &missing, &info);
    if (!existed && !missing) return false;  // never replace a file we could not read

    bool all = true;
    bool any = false;
    for (const auto& [key, value] : values) {
        std::string key_line;
        if (!StoredKeyLine(section, key, value, &key_line)) {
            all = false;
            continue;
        }
        content = WithKeyLine(content, section, key, key_line);
        any = true;
    }
    if (!any) return false;
    return SaveWholeFile(target, content.data(), content.size(), 0644) && all;
}

bool WriteSettingText(const std::string& path, const char* section, const char* key,
                      const std::string& value) {
    return WriteSettingTexts(path, section, {{key, value}});
}

bool WriteSettingInt(const std::string& path, const char* section, const char* key, int32_t value) {
    return WriteSettingText(path, section, key, std::to_string(value));
}

bool WriteSettingDouble(const std::string& path, const char* section, const char* key, double value) {
    return WriteSettingText(path, section, key, FormatSettingDouble(value));
}
