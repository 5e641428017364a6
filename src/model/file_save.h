#pragma once
// Saving a whole file so that a failure never leaves it half-written, wherever the user may
// write it.
#include <cstddef>
#include <functional>
#include <string>

// The file a path names once its symbolic links are followed, also when the last link dangles
// (the file it names does not exist yet): writing there writes through the link. The path itself
// when it is no link, or the links run in a loop.
std::string FollowLinks(const std::string& path);

// Replaces the content of the file at path (a symbolic link is followed, also a dangling one; the
// link stays) by
// size bytes at data.
//
// Where the folder can be written, the bytes go to a temporary file beside it, flushed to disc
// and renamed over the old one (which keeps its mode; a new file gets new_file_mode less the
// umask). Where it cannot but the file can (a shared folder, a prepared file), and for a file
// with more than one hard link or owned by another user, the file is rewritten in place instead,
// so that links, owner and mode survive: the old bytes are kept in memory, the new ones written,
// flushed and the file cut to their length; on any failure the old bytes are written back.
//
// False, with errno telling why, when the bytes could not be saved: the file then holds its old
// bytes (or does not exist, when it did not). A file the user may not write is never replaced.
bool SaveWholeFile(const std::string& path, const void* data, size_t size, unsigned new_file_mode);

// The bytes of a file given a piece at a time, front to back: each call sets the next piece
// (valid until the following call) and returns true, with a length of 0 once all are given;
// false means they could not be made, and the save fails.
using SAVE_PIECES = std::function<bool(const void** piece, size_t* length)>;

// SaveWholeFile of the bytes next gives, so that a big file need never be held whole. next is
// called through once at most.
bool SaveWholeFileInPieces(const std::string& path, const SAVE_PIECES& next, unsigned new_file_mode);
