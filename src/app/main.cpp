// Sonabind: the program's window. Everything the program does is behind WinMain.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/app_entry.h"
#include "platform/resources.h"

int main(int argc, char** argv)
{
    // Without a display Qt would abort with a message about its platform plugin.
    if (!DisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"))) {
        std::fputs(NoDisplayMessage().c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);
    char no_arguments[] = "";
    return WinMain(ProgramInstance(), nullptr, no_arguments, SW_SHOWDEFAULT);
}
