/*
 * Passes the arguments after argv[0] to RunRenderCli and returns its status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/render_cli.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunRenderCli(args, stdout, stderr);
}
