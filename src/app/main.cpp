// Sonabind: the program's window. Everything the program does is behind WinMain.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_entry.h"
#include "platform/resources.h"
#include "platform/toolkit.h"

int main(int argc, char** argv)
{
    // --help and --version answer without a display.
    const PROGRAM_ARGUMENTS arguments = ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.action) {
    case PROGRAM_ACTION::HELP: std::fputs(ProgramHelpText().c_str(), stdout); return 0;
    case PROGRAM_ACTION::VERSION: std::fputs(ProgramVersionText().c_str(), stdout); return 0;
    case PROGRAM_ACTION::USAGE_ERROR: std::fprintf(stderr, "sonabind: %s (try --help)\n", arguments.error.c_str()); return 2;
    case PROGRAM_ACTION::RUN: break;
    }
    // Without a display Qt would abort with a message about its platform plugin.
    if (!DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
        std::fputs(NoDisplayMessage().c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // Without the translation installed the choosers stay English; the program works the same.
    (void)UseJapaneseToolkitTexts();
    std::vector<char> command_line(arguments.project.begin(), arguments.project.end());
    command_line.push_back('\0');
    return WinMain(ProgramInstance(), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
