#pragma once
// File-permission cases as an ordinary user meets them. Root writes through every mode bit, so
// when the tests run as root the case runs in a child process that has become "nobody".
#include <functional>
#include <string>

// Runs check as a user without special rights and returns its result; a value below 0 when no
// such user could be had, or that user cannot reach the temp folder (the caller then skips).
int RunAsOrdinaryUser(const std::function<int()>& check);

// Makes path reachable by that user: mode bits `mode` on it and every folder above it, up to but
// not including the temp folder, given search rights for others.
void OpenToOthers(const std::string& path, unsigned mode);
