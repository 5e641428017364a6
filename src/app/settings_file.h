#pragma once
// The settings (INI) file: one key read or written at a time; other lines stay as they are.
// Texts are UTF-8 in memory and stored through the text codec.
//
// The file is read as private-profile files are: a line "[name]" opens a section, a line
// "key=value" inside a section is a key (lines starting with ';' are comments); section and
// key names compare without regard to ASCII case; blanks around names and values are
// ignored; when a name appears more than once the first match in the file wins. Lines before
// the first section belong to none. A file that is missing or cannot be read gives defaults.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A decimal integer with an optional sign; the default when the file, section or key is missing
// or the value is empty. Reads the leading number of the value ("12abc" gives 12, "abc" 0);
// numbers beyond the int32 range give INT32_MIN or INT32_MAX.
int32_t ReadSettingInt(const std::string& path, const char* section, const char* key, int32_t def);

// The key's text, with blanks around it and one pair of enclosing double quotes removed;
// the default when missing. An empty value is returned as the empty text, not the default.
std::string ReadSettingText(const std::string& path, const char* section, const char* key,
                            const std::string& def);

// Writes the key's line "key=value", creating the file and the section when needed (a new
// section goes at the end of the file, a new key after the last line of its section) and
// replacing the key's line in place when it exists. The file is saved whole (SaveWholeFile:
// through a temporary file where the folder can be written, else rewritten in place), so it is
// never left half-written.
// A value with blanks at either end, or enclosed in double quotes, is written in double quotes
// so that it reads back unchanged. False, with the file as it was, when the file cannot be
// read or written, when a name is empty or not a plain name, or when the value holds a line
// break (which would make it spill into lines of its own). The program ignores a failed
// write; the result is there for those who care.
bool WriteSettingText(const std::string& path, const char* section, const char* key,
                      const std::string& value);
bool WriteSettingInt(const std::string& path, const char* section, const char* key,
                     int32_t value);  // "%d"
// Several keys of one section in one save of the file, as each WriteSettingText would leave it;
// a key that cannot be stored is skipped and makes the result false.
bool WriteSettingTexts(const std::string& path, const char* section,
                       const std::vector<std::pair<const char*, std::string>>& values);
bool WriteSettingDouble(const std::string& path, const char* section, const char* key,
                        double value);  // "%f": six decimals

// Makes the missing folders above a file (mode 0700, private as a per-user settings folder
// should be); existing folders are left as they are. False when one cannot be made.
bool MakeFoldersAbove(const std::string& path);

// The leading decimal integer of a text, as ReadSettingInt reads a value: blanks, an optional
// sign, digits; 0 when there are no digits; clamped to the int32 range.
int32_t ParseSettingInt(const std::string& text);

// The leading decimal fraction of a text ("0.050000", "-1", "2.5e-3", "1.5abc"), read the same
// in every locale; 0 when the text does not start with a number or the number is not finite.
double ParseSettingDouble(const std::string& text);

// "%f" of a value, six decimals with '.', whatever the locale.
std::string FormatSettingDouble(double value);
