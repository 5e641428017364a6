/*
 * Finds the words for a project that could not be saved or opened, and for sources that cannot be
 * read. The reason functions look for a specific cause first, in the model for a save and in the
 * file system for an open, and fall back on ErrorReason or a general sentence.
 * ProjectFailureMessage then sets such a reason under a heading and the path. Nothing here changes
 * the model or a file.
 */
#include "app/app_project_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "model/text_codec.h"
#include "model/track_data.h"
#include "project/project_file.h"
#include "wave/source_reader.h"

// The save flag matters only for a missing path, for 0 and for unlisted errors; the other
// sentences fit both directions.
std::string ErrorReason(int error, bool save)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return save ? "保存先のﾌｫﾙﾀﾞが見つかりません。" : "ﾌｧｲﾙが見つかりません。";
    case EACCES:
    case EPERM: return "ｱｸｾｽが拒否されました。";
    case EROFS: return "読み取り専用の場所には書き込めません。";
    case ENOSPC:
    case EDQUOT: return "ﾃﾞｨｽｸの空き容量が足りません。";
    case EFBIG: return "ﾌｧｲﾙのｻｲｽﾞが上限を超えました。";
    case EISDIR: return "ﾌｫﾙﾀﾞが指定されています。";
    case ENAMETOOLONG: return "ﾌｧｲﾙ名が長すぎます。";
    case ENOMEM: return "ﾒﾓﾘが足りません。";
    case EIO: return "読み書きの途中でｴﾗｰが発生しました。";
    // 0 means no error number was recorded, so the sentence goes without the number that the
    // default case appends.
    case 0: return save ? "ﾌｧｲﾙを書き込めませんでした。" : "ﾌｧｲﾙを読み込めませんでした。";
    default:
        return std::string(save ? "ﾌｧｲﾙを書き込めませんでした。" : "ﾌｧｲﾙを読み込めませんでした。") + "(ｴﾗｰ " +
               std::to_string(error) + ")";
    }
}

// Faults in the model outrank the error number, which is used only when every source passes both
// checks.
std::string SaveFailureReason(const TRACK_DATA_CLASS& model, int error)
{
    std::vector<uint8_t> scratch;
    for (const WAVE_ENTRY& source : model.sources) {
        // A path can be stored only if encoding and decoding give back the same bytes.
        if (!source.path.empty() && DecodeStoredText(EncodeStoredText(source.path)) != source.path)
            return "ｿｰｽﾌｧｲﾙの名前に文字として読めないﾊﾞｲﾄがあるため、ﾌﾟﾛｼﾞｪｸﾄに記録できません:\n" + source.path;
        // The encoded entry is thrown away; only whether PutWaveEntry accepts it counts.
        scratch.clear();
        if (!PutWaveEntry(&scratch, source)) return "ｿｰｽﾌｧｲﾙのﾊﾟｽが長すぎるため保存できません。";
    }
    return ErrorReason(error, true);
}

std::string OpenFailureReason(const char* path)
{
    if (!path || !*path) return ErrorReason(ENOENT, false);
    struct stat info {};
    if (::stat(path, &info) != 0) return ErrorReason(errno, false);
    // Tested before the regular-file check, which a folder would also fail, so that it gets its
    // own sentence.
    if (S_ISDIR(info.st_mode)) return ErrorReason(EISDIR, false);
    if (!S_ISREG(info.st_mode)) return "通常のﾌｧｲﾙではありません。";
    // Never waits: the stat above may be stale if the file was swapped for a pipe meanwhile.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorReason(errno, false);
    ::close(fd);
    // The file exists and opens, which leaves its content as the cause; it is not read here.
    return "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙではないか、内容が壊れています。";
}

std::string ProjectFailureMessage(bool save, const char* path, const std::string& reason)
{
    std::string text = save ? "ﾌﾟﾛｼﾞｪｸﾄを保存できませんでした。" : "ﾌﾟﾛｼﾞｪｸﾄを開けませんでした。";
    text += "\n\n";
    text += path ? path : "";
    text += "\n\n";
    text += reason;
    return text;
}

// Judges each named source on disk at the time of the call; an empty result means there is nothing
// to report.
std::string UnreadableSourcesMessage(const TRACK_DATA_CLASS& model)
{
    constexpr size_t NAMED = 10;
    std::vector<std::string> lines;
    for (const WAVE_ENTRY& source : model.sources) {
        if (source.path.empty()) continue;
        const WAVE_VERDICT verdict = JudgeSourceFile(source.path.c_str()).verdict;
        if (verdict == WAVE_READABLE) continue;
        lines.push_back(source.path + (verdict == WAVE_NOT_FOUND ? " (見つかりません)" : " (読めません)"));
    }
    if (lines.empty()) return std::string();
    std::string text = "次のｿｰｽﾌｧｲﾙが見つからないか、読めません。そのﾃﾞｰﾀは残りますが、音は出ません:\n";
    for (size_t i = 0; i < lines.size() && i < NAMED; ++i) text += "\n" + lines[i];
    // Keeps the message short: 13 bad sources give ten lines and "... and 3 more".
    if (lines.size() > NAMED) text += "\n... and " + std::to_string(lines.size() - NAMED) + " more";
    return text;
}
