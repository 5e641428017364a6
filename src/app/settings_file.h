#pragma once
// The settings (INI) file: one key read or written at a time; other lines stay as they are.
// Texts are UTF-8 in memory and stored through the text codec.
#include <cstdint>
#include <string>

// A decimal integer with an optional sign; the default when the file, section or key is missing.
int32_t ReadSettingInt(const std::string& path, const char* section, const char* key, int32_t def);

// The key's text; the default when missing.
std::string ReadSettingText(const std::string& path, const char* section, const char* key,
                            const std::string& def);

// Writes the key's line, creating the file and the section when needed and replacing the
// key's line when it exists. The file is replaced whole through a temporary file beside it,
// so it is never left half-written. False when it cannot be written.
bool WriteSettingText(const std::string& path, const char* section, const char* key,
                      const std::string& value);
bool WriteSettingInt(const std::string& path, const char* section, const char* key, int32_t value);      // "%d"
bool WriteSettingDouble(const std::string& path, const char* section, const char* key, double value);    // "%f"
