#pragma once
// The message shown when a project file could not be saved or opened: the file and the reason,
// in the program's language.
#include <string>

class TRACK_DATA_CLASS;

// Why a save failed. error is the errno the failed write left behind (taken right after it,
// 0 when none); a source path too long for the project file's path field is named first, since
// no folder or disc would help there.
std::string SaveFailureReason(const TRACK_DATA_CLASS& model, int error);

// Why the file at path could not be read as a project: it is looked at again, so a file that is
// missing, unreadable or not a regular file is told apart from one whose contents are no project.
std::string OpenFailureReason(const char* path);

// The reason for an errno value; save selects the wording of a missing folder and of the
// fallback.
std::string ErrorReason(int error, bool save);

// The whole text: what failed, the file, the reason, each in a paragraph of its own.
std::string ProjectFailureMessage(bool save, const char* path, const std::string& reason);

// After a project has opened: the sources among its filled slots whose files are missing or
// cannot be read as sources, one line each ("path (見つかりません)" or "path (読めません)"), at
// most ten and then "... and N more", under a sentence saying what that means; empty when every
// source can be read.
std::string UnreadableSourcesMessage(const TRACK_DATA_CLASS& model);
