#include "views/source_relink.h"

#include "model/track_data.h"

int32_t ClipsUsingRow(const TRACK_DATA_CLASS& model, int32_t row)
{
    int32_t count = 0;
    for (const TRACK_ENTRY& track : model.tracks)
        for (const CLIP_ENTRY& clip : track.clips)
            if (clip.source == row) ++count;
    return count;
}

bool KeepsClips(const WAVE_ENTRY& row, const SOURCE_INFO& info)
{
    return info.verdict == WAVE_READABLE && info.format.channels == row.format.channels &&
           info.format.sample_rate == row.format.sample_rate;
}

std::string OpenDropsClipsQuestion(int32_t clips)
{
    return "開くと、この行を使うﾃﾞｰﾀ " + std::to_string(clips) + " 個が削除されます。よろしいですか？";
}

std::string RelocateDropsClipsQuestion(int32_t clips)
{
    return "選んだﾌｧｲﾙはﾁｬﾝﾈﾙ数かｻﾝﾌﾟﾘﾝｸﾞ周波数が違うため、この行を使うﾃﾞｰﾀ " + std::to_string(clips) +
           " 個が削除されます。よろしいですか？";
}
