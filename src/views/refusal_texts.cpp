#include "views/refusal_texts.h"

#include "ui/ui_helpers.h"

const char REFUSE_DROP_OVERLAP[] = "ほかのﾃﾞｰﾀと重なるため置けません";
const char REFUSE_NUDGE_NO_ROOM[] = "移動先にほかのﾃﾞｰﾀがあるか、ﾄﾗｯｸの外のため動かせません";
const char REFUSE_SPLIT_HERE[] = "ﾃﾞｰﾀの内側ではないため分割できません";
const char REFUSE_PASTE_NO_ROOM[] = "貼り付け先にほかのﾃﾞｰﾀがあるか、ﾄﾗｯｸの外のため貼り付けられません";
const char REFUSE_DROP_OUTSIDE[] = "ﾄﾗｯｸの上ではないため置けません";
const char REFUSE_COPY_NO_ROOM[] = "ｺﾋﾟｰ/移動先にほかのﾃﾞｰﾀがあるため置けません";
const char REFUSE_COPY_TOO_LATE[] = "ｺﾋﾟｰ/移動先が時間の上限を超えるため置けません";
const char REFUSE_COPY_NO_TRACK[] = "指定したﾄﾗｯｸはありません";
const char REFUSE_NO_TRACK[] = "ﾄﾗｯｸの上で選んでください";
const char REFUSE_OUTPUT_EMPTY[] = "ﾌｧｲﾙ名を入力してください";
const char REFUSE_OUTPUT_IS_PROJECT[] = "開いているﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙには出力できません";

std::string OutputIsSourceText(int row)
{
    return "読み込んだ WAVE ﾌｧｲﾙ (行 " + std::to_string(row) + ") には出力できません";
}

std::string OutputFailedText(const std::string& path)
{
    std::string name = path;
    StripDirectory(&name);
    return "出力ﾌｧｲﾙを作成または書き込みできませんでした: " + name;
}

std::string SourceRefusalText(WAVE_VERDICT verdict, const PCM_FORMAT& format, const std::string& path)
{
    SOURCE_INFO info;
    info.verdict = verdict;
    info.format = format;
    return SourceRefusalText(info, path);
}

std::string SourceRefusalText(const SOURCE_INFO& info, const std::string& path)
{
    std::string name = path;
    StripDirectory(&name);
    const PCM_FORMAT& format = info.format;
    const char* kind = info.decoded ? "音声ﾌｧｲﾙ" : "WAVE ﾌｧｲﾙ";
    switch (info.verdict) {
    case WAVE_READABLE: return std::string();
    case WAVE_NOT_FOUND: return "ﾌｧｲﾙが見つかりません: " + name;
    case WAVE_CANNOT_OPEN: return "ﾌｧｲﾙを開けません: " + name;
    case WAVE_NOT_WAVE: return "WAVE ﾌｧｲﾙではありません: " + name;
    case WAVE_COMPRESSED: return "圧縮された WAVE ﾌｧｲﾙは読めません: " + name;
    case WAVE_UNSUPPORTED_WIDTH:
        return std::to_string(format.bits_per_sample) +
               (format.format_tag == WAVE_FORMAT_IEEE_FLOAT ? " ﾋﾞｯﾄ浮動小数点" : " ﾋﾞｯﾄ") +
               "の WAVE ﾌｧｲﾙは読めません: " + name;
    case WAVE_UNSUPPORTED_CHANNELS:
        return std::to_string(format.channels) + " ﾁｬﾝﾈﾙの" + kind + "は読めません: " + name;
    case WAVE_DECODER_REFUSED:
        // libsndfile's error numbers: 1 unrecognised, 3 malformed, 4 unsupported coding.
        switch (info.decoder_error) {
        // The name stays last, as in every reason.
        case 1: return "音声ﾌｧｲﾙではありません: " + name;
        case 3: return "壊れた音声ﾌｧｲﾙです (" + info.reason + "): " + name;
        case 4: return "この符号化の音声ﾌｧｲﾙは読めません (" + info.reason + "): " + name;
        default: return "音声ﾌｧｲﾙを読めません (" + info.reason + "): " + name;
        }
    case WAVE_UNSUPPORTED_RATE:
        return std::to_string(format.sample_rate) + " Hz の" + kind + "は読めません: " + name;
    case WAVE_TOO_LONG: return "長すぎて読めません (2147483647 ﾌﾚｰﾑまで): " + name;
    }
    return "WAVE ﾌｧｲﾙを読めません: " + name;
}
