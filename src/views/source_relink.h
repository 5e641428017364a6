#pragma once
// What the input pane asks before a row's clips go, and when a row can change its file without
// losing them.
#include <cstdint>
#include <string>

#include "model/records.h"
#include "wave/source_reader.h"

class TRACK_DATA_CLASS;

// The number of clips, on every track, that play the row's source.
int32_t ClipsUsingRow(const TRACK_DATA_CLASS& model, int32_t row);

// Whether a row's clips can stay when its file becomes the one judged in info: the same channels
// and rate (a different length is fine: clips past the new end play silence).
bool KeepsClips(const WAVE_ENTRY& row, const SOURCE_INFO& info);

// "開くと、この行を使うﾃﾞｰﾀ %d 個が削除されます。よろしいですか？"
std::string OpenDropsClipsQuestion(int32_t clips);
// The same for a new place whose channels or rate differ.
std::string RelocateDropsClipsQuestion(int32_t clips);
