#include "comma_locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr char NAME[] = "de_DE.UTF-8";

// The folder the locale was built into, once per process; empty when building failed. Never
// destroyed: the exit handler that removes the folder runs after static objects are gone.
const std::string& LocaleFolder()
{
    static const std::string& folder = *new std::string([] {
        char pattern[] = "/tmp/comma-locale-XXXXXX";
        if (!mkdtemp(pattern)) return std::string();
        const std::string dir = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(LocaleFolder(), ignored);
        });
        const std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/" + NAME + "' >/dev/null 2>&1";
        // localedef reports warnings with status 1 while still writing the locale.
        const int status = std::system(command.c_str());
        if (status == -1 || !std::filesystem::exists(dir + "/" + NAME)) return std::string();
        return dir;
    }());
    return folder;
}

}  // namespace

bool EnterCommaLocale()
{
    const std::string& dir = LocaleFolder();
    if (dir.empty()) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    if (!std::setlocale(LC_ALL, NAME)) return false;
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        LeaveCommaLocale();
        return false;
    }
    return true;
}

void LeaveCommaLocale() { std::setlocale(LC_ALL, "C"); }
