#pragma once
// What every fuzz target needs: the input as a file on disc, since the readers take paths.
#include <cstddef>
#include <cstdint>
#include <string>

// A file name in this process's own scratch folder (in memory when /dev/shm exists), removed
// with the folder when the process exits.
std::string ScratchFile(const char* name);

// Replaces the file with the bytes; aborts when that fails, since every later check would be
// meaningless.
void PutScratchBytes(const std::string& path, const uint8_t* data, size_t size);

// The whole file, or an empty result when it cannot be read.
std::string GetScratchBytes(const std::string& path);

// Stops the run with a message when a property the readers promise does not hold; libFuzzer
// then keeps the input.
void Require(bool condition, const char* what);
