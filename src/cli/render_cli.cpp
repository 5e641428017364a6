#include "cli/render_cli.h"

int RunRenderCli(const std::vector<std::string>&, std::FILE*, std::FILE* err)
{
    std::fputs("sonabind-render: not built yet\n", err);
    return 1;
}
