#pragma once
// The command-line renderer, callable from tests.
#include <string>
#include <cstdio>
#include <vector>

// Runs sonabind-render with args (argv without the program name); messages go to out and err.
// Returns the exit status: 0 success, 1 failure, 2 usage error, 130 cancelled.
int RunRenderCli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
