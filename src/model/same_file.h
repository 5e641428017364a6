#pragma once
// Whether two paths name one file, as the file system sees it rather than as the names read:
// on Linux "Take.wav" and "take.wav" are two files, while "./take.wav", a hard link or a
// symbolic link to it are the same one.
#include <string>

// True when both paths exist and are the same file (same device and inode), or when neither
// exists and both resolve to the same path (links among their existing folders followed, "."
// and ".." taken out, relative paths taken from the current folder). False when either path is
// empty, or when one exists and the other does not.
bool IsSameFile(const std::string& a, const std::string& b);
