#pragma once
// File-permission cases as an ordinary user meets them. Root writes through every mode bit, so
// when the tests run as root the case runs in a child process that has become "nobody".
#include <functional>
#include <string>

// Runs check as a user without special rights and returns its result; a value below 0 when no
// such user could be had (the caller then skips).
int RunAsOrdinaryUser(const std::function<int()>& check);

// Makes path reachable by that user: mode bits `mode` on it and every folder above it given
// search rights for others.
void OpenToOthers(const std::string& path, unsigned mode);
