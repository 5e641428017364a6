/*
 * Brackets a window command with the begin and end calls of the shared history. The constructor
 * opens a step on the project, and End closes it; when the history kept the step, the modified
 * flag is taken from the history and the listener is told.
 */
#include "app/edit_step.h"

#include "app/program_globals.h"

EDIT_HISTORY g_history;
void (*g_step_listener)() = nullptr;

const char STEP_CLIP_ADD[] = "ﾃﾞｰﾀ 追加";
const char STEP_CLIP_MOVE[] = "ﾃﾞｰﾀ 移動";
const char STEP_CLIP_COPY[] = "ﾃﾞｰﾀ ｺﾋﾟｰ";
const char STEP_CLIP_DELETE[] = "ﾃﾞｰﾀ 削除";
const char STEP_CLIP_TRIM[] = "ﾃﾞｰﾀ 長さ変更";
const char STEP_CLIP_SPLIT[] = "ﾃﾞｰﾀ 分割";
const char STEP_CLIP_NUDGE[] = "ﾃﾞｰﾀ ｷｰ移動";
const char STEP_CLIP_CUT[] = "ﾃﾞｰﾀ 切り取り";
const char STEP_CLIP_PASTE[] = "ﾃﾞｰﾀ 貼り付け";
const char STEP_CLIP_COPY_MOVE[] = "ﾃﾞｰﾀ ｺﾋﾟｰ/移動";
const char STEP_CLIP_REPEAT[] = "ﾃﾞｰﾀ 連続ｺﾋﾟｰ";
const char STEP_CLIP_VOLUME[] = "ﾃﾞｰﾀ ﾎﾞﾘｭｰﾑ";
const char STEP_TRACK_SHIFT[] = "ﾄﾗｯｸ ﾃﾞｰﾀｼﾌﾄ";
const char STEP_ALL_SHIFT[] = "全てのﾃﾞｰﾀｼﾌﾄ";
const char STEP_TRACK_CLEAR[] = "ﾄﾗｯｸ ﾃﾞｰﾀ 全削除";
const char STEP_TRACK_VOLUME[] = "ﾄﾗｯｸ ﾎﾞﾘｭｰﾑ";
const char STEP_TRACK_SWAP[] = "ﾁｬﾝﾈﾙ 入れ替え";
const char STEP_TRACK_MUTE[] = "ﾐｭｰﾄ";
const char STEP_MASTER_VOLUME[] = "ﾏｽﾀｰﾎﾞﾘｭｰﾑ";
const char STEP_SOURCE_OPEN[] = "WAVE 読み込み";
const char STEP_SOURCE_DELETE[] = "WAVE 削除";
const char STEP_SOURCE_DROP[] = "WAVE ﾄﾞﾛｯﾌﾟ";
const char STEP_SOURCE_RELINK[] = "WAVE 場所を変更";

// A null label becomes an empty name.
EDIT_STEP::EDIT_STEP(const char* label) { g_history.BeginStep(&g_track_data, label ? label : ""); }

void EDIT_STEP::End()
{
    if (!open_) return;
    // Cleared first, so the destructor's call after an explicit End does nothing.
    open_ = false;
    // A command that changed nothing leaves the flag as its own code left it.
    if (!g_history.EndStep(&g_track_data)) return;
    // The flag is brought up to date before the listener runs, so the listener can rely on it.
    SyncModifiedFlag();
    if (g_step_listener) g_step_listener();
}

void SyncModifiedFlag() { g_program.modified = g_history.Modified(); }
