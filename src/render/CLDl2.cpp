#include "render/CLDl2.h"

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <system_error>
#include <vector>

#include "model/conversions.h"
#include "model/same_file.h"
#include "model/track_data.h"
#include "render/CLDl5.h"
#include "render/mixdown.h"
#include "resources/resource_ids.h"
#include "ui/ui_helpers.h"
#include "views/dialog_numbers.h"
#include "views/refusal_texts.h"

namespace {

constexpr UINT SIMPLE_BEEP = 0xFFFFFFFF;
constexpr char MESSAGE_TITLE[] = "Sonabind";
// The output's extension chooses its type (OutputTypeOfPath).
constexpr char WAVE_FILTER[] =
    "WAVEﾌｧｲﾙ (*.wav)|*.wav|FLAC (*.flac)|*.flac|Ogg Vorbis (*.ogg)|*.ogg|MP3 (*.mp3)|*.mp3|";
constexpr char WAVE_EXTENSION[] = "wav";

constexpr int BUTTONS[] = {IDC_OUTPUT_BROWSE, IDC_OUTPUT_PLAY, IDC_OUTPUT_START, IDOK};

std::string ItemText(HWND dialog, int id)
{
    int length = GetWindowTextLengthA(GetDlgItem(dialog, id));
    if (length <= 0)
        return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    GetDlgItemTextA(dialog, id, text.data(), length + 1);
    return std::string(text.data());
}

// The row whose source file the path is, or -1.
int SourceRowOf(const TRACK_DATA_CLASS& model, const std::string& path)
{
    for (int32_t row = 0; row < model.source_count(); ++row)
        if (IsSameFile(model.sources[static_cast<size_t>(row)].path, path))
            return row;
    return -1;
}

HCURSOR WaitCursor() { return LoadCursorA(nullptr, IDC_WAIT); }

constexpr char OVERWRITE_QUESTION[] = "%s は既に存在します。上書きしますか？";
constexpr char UNTITLED_OUTPUT_NAME[] = "Sonabind.wav";

// The folder part of a path, its last separator included; empty when there is none.
std::string FolderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Anything under the name, whatever its kind: rendering would replace it.
bool PathExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}


}  // namespace

std::string DefaultOutputPath(const std::string& project_path, const std::string& remembered_file,
                              const std::string& remembered_project)
{
    if (project_path.empty())
        return remembered_file.empty() ? std::string() : FolderOf(remembered_file) + UNTITLED_OUTPUT_NAME;
    if (!remembered_file.empty() && IsSameFile(remembered_project, project_path))
        return remembered_file;
    const std::string folder = FolderOf(project_path);
    std::string name = project_path.substr(folder.size());
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return folder + name + ".wav";
}

// Runs on the worker: what it reports waits here, and the dialog is told by a posted message, the
// one call of the windowing layer that is safe from another thread. A run can report far more
// often than a screen can show, and posted messages come before input, so the notices are
// thinned out: one at a time, at most one per interval, and the dialog reads the
// latest values when it gets one. The end of the run is posted in any case and reads them too.
class CLDl2::RUN_PROGRESS : public MIXDOWN_PROGRESS {
public:
    RUN_PROGRESS(HWND dialog, const std::atomic<bool>* cancel) : dialog_(dialog), cancel_(cancel)
    {
        UseCancelFlag(cancel);
    }
    void SetProgress(int32_t percent) override
    {
        percent_.store(percent);
        Notify();
    }
    void SetStatusText(const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            text_ = text;
        }
        Notify();
    }
    bool CancelRequested() override { return cancel_->load(); }
    void SourceFailed(int32_t slot) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        failed_.push_back(slot);
    }
    // After the run: the slots whose reads failed during it, in the order they failed.
    std::vector<int32_t> FailedSources()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return failed_;
    }

    // On the dialog's thread, for each notice: the latest values.
    int32_t Percent() const { return percent_.load(); }
    std::string StatusText()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return text_;
    }
    // Cleared before the values are read, so that a change after the read is notified again.
    void NoticeTaken() { notice_waiting_.store(false); }

private:
    static constexpr std::chrono::milliseconds NOTICE_INTERVAL{20};

    void Notify()
    {
        if (notice_waiting_.load())
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_notice_ < NOTICE_INTERVAL)
            return;
        last_notice_ = now;
        notice_waiting_.store(true);
        PostMessageA(dialog_, MSG_RUN_UPDATE, 0, 0);
    }

    HWND dialog_;
    const std::atomic<bool>* cancel_;
    std::atomic<int32_t> percent_{0};
    std::atomic<bool> notice_waiting_{false};
    std::chrono::steady_clock::time_point last_notice_{};  // the worker's own
    std::mutex lock_;
    std::string text_;
    std::vector<int32_t> failed_;
};

CLDl2::CLDl2(HWND owner_window, HINSTANCE template_instance, int64_t content_length, TRACK_DATA_CLASS* project)
    : CLDlg(owner_window, static_cast<WORD>(DIALOG_OUTPUT), template_instance), model(project),
      content_length_ms(content_length)
{
}

CLDl2::~CLDl2()
{
    if (worker.joinable()) {
        cancel = true;
        worker.join();
    }
}

bool CLDl2::DlgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        CLDlg::DlgProc(message, wParam, lParam);
        Initialise();
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const bool clicked = HIWORD(wParam) == BN_CLICKED;
        if (running) {
            // Escape stops the run and goes no further: the dialog stays open to play the result.
            if (id == IDCANCEL && clicked && !cancel.exchange(true))
                MessageBeep(SIMPLE_BEEP);
            return true;
        }
        if (!clicked)
            return CLDlg::DlgProc(message, wParam, lParam);
        switch (id) {
        case IDC_OUTPUT_BROWSE: Browse(); return true;
        case IDC_OUTPUT_START: Start(); return true;
        case IDC_OUTPUT_PLAY: Play(); return true;
        default: return CLDlg::DlgProc(message, wParam, lParam);
        }
    }
    case MSG_RUN_UPDATE:
        ShowRunState();
        return true;
    case MSG_RUN_DONE:
        FinishRun();
        return true;
    case WM_CLOSE:
        if (running) {
            cancel = true;
            FinishRun();
        }
        return CLDlg::DlgProc(message, wParam, lParam);
    case WM_DESTROY:
        if (running) {
            cancel = true;
            FinishRun();
        }
        return false;
    default:
        return CLDlg::DlgProc(message, wParam, lParam);
    }
}

void CLDl2::Initialise()
{
    const OUTPUT_FORMAT_SETTINGS saved = ReadOutputFormatSettings(g_program.settings_path);
    std::string file;
    if (g_program.project_path.empty() && !g_program.untitled_output.empty())
        file = g_program.untitled_output;
    else
        file = DefaultOutputPath(g_program.project_path, saved.file,
                                 ReadOutputProjectSetting(g_program.settings_path));
    SetDlgItemTextA(window, IDC_OUTPUT_FILE, file.c_str());
    // The whole arrangement to the millisecond, so that nothing at its end is cut off.
    shown_length = MsToShortSecondsText(content_length_ms);
    SetDlgItemTextA(window, IDC_OUTPUT_LENGTH, shown_length.c_str());
    SendDlgItemMessageA(window, IDC_OUTPUT_RATE, CB_RESETCONTENT, 0, 0);
    for (int32_t rate : SAMPLE_RATES)
        SendDlgItemMessageA(window, IDC_OUTPUT_RATE, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(std::to_string(rate).c_str()));
    SendDlgItemMessageA(window, IDC_OUTPUT_RATE, CB_SETCURSEL, static_cast<WPARAM>(saved.rate_index), 0);
    CheckRadioButton(window, IDC_OUTPUT_MONO, IDC_OUTPUT_STEREO,
                     saved.channels == 1 ? IDC_OUTPUT_MONO : IDC_OUTPUT_STEREO);
    CheckRadioButton(window, IDC_OUTPUT_8BIT, IDC_OUTPUT_16BIT, saved.bits == 8 ? IDC_OUTPUT_8BIT : IDC_OUTPUT_16BIT);
}

void CLDl2::Browse()
{
    std::string chosen;
    if (ChooseSaveFile(window, WAVE_FILTER, WAVE_EXTENSION, &chosen))
        SetDlgItemTextA(window, IDC_OUTPUT_FILE, chosen.c_str());
}

void CLDl2::Play()
{
    const std::string path = ItemText(window, IDC_OUTPUT_FILE);
    if (!FileExists(path))
        return;
    CLDl5 player(window, instance, path, 0);
    player.ShowModal();
}

void CLDl2::Start()
{
    const std::string path = ItemText(window, IDC_OUTPUT_FILE);
    // Neither a source nor the open project is ever overwritten.
    if (path.empty() || !model) {
        Refuse(REFUSE_OUTPUT_EMPTY);
        return;
    }
    if (const int row = SourceRowOf(*model, path); row >= 0) {
        Refuse(OutputIsSourceText(row));
        return;
    }
    if (IsSameFile(g_program.project_path, path)) {
        Refuse(REFUSE_OUTPUT_IS_PROJECT);
        return;
    }
    // The length as shown is the arrangement's exact end; a typed one is read in seconds.
    const std::string length_text = ItemText(window, IDC_OUTPUT_LENGTH);
    const int32_t length_ms = length_text == shown_length
                                  ? TruncToInt32(static_cast<double>(content_length_ms))
                                  : SecondsTextToMsTruncated(length_text);
    const LRESULT selected = SendDlgItemMessageA(window, IDC_OUTPUT_RATE, CB_GETCURSEL, 0, 0);
    run_path = path;
    run_rate = SAMPLE_RATES[selected >= 0 && selected < RATE_COUNT ? selected : RATE_DEFAULT_INDEX];
    run_channels = IsDlgButtonChecked(window, IDC_OUTPUT_MONO) == BST_CHECKED ? 1 : 2;
    run_bits = IsDlgButtonChecked(window, IDC_OUTPUT_8BIT) == BST_CHECKED ? 8 : 16;

    MIXDOWN_OPTIONS options;
    options.output.type = OutputTypeOfPath(path);
    options.hq_resample = ReadHqResampleSetting(g_program.settings_path);
    PCM_FORMAT format;
    format.channels = static_cast<uint16_t>(run_channels);
    format.sample_rate = static_cast<uint32_t>(run_rate);
    // Ogg Vorbis and MP3 encode the 16-bit mix whatever width is checked.
    format.bits_per_sample = static_cast<uint16_t>(IsLossy(options.output.type) ? 16 : run_bits);
    // Too long for the file: refused with the reason, never cut short.
    if (!OutputLengthFits(format, length_ms < 0 ? 0 : length_ms, options.output)) {
        MessageBeep(SIMPLE_BEEP);
        const std::string text = "出力の長さ " + FormatFixed(static_cast<double>(length_ms) * 0.001, 3) +
                                 " 秒は、この形式の" +
                                 (options.output.type == OUTPUT_WAV ? std::string(" WAVEﾌｧｲﾙ") : std::string("ﾌｧｲﾙ")) +
                                 "に収まりません。\n最長は " +
                                 FormatFixed(static_cast<double>(LongestOutputMs(format, options.output)) * 0.001, 3) +
                                 " 秒です。";
        MessageBoxA(window, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    if (PathExists(path)) {
        std::string text = OVERWRITE_QUESTION;
        text.replace(text.find("%s"), 2, path);
        if (MessageBoxA(window, text.c_str(), MESSAGE_TITLE, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;
    }

    previous_cursor = SetCursor(WaitCursor());
    // The focus leaves the buttons before they are disabled, so that Escape still reaches the dialog.
    SetFocus(window);
    EnableButtons(false);
    SendDlgItemMessageA(window, IDC_OUTPUT_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    cancel = false;
    run_ok = false;
    progress = std::make_unique<RUN_PROGRESS>(window, &cancel);
    running = true;

    TRACK_DATA_CLASS* project = model;
    RUN_PROGRESS* reporter = progress.get();
    const HWND dialog = window;
    auto run = [this, project, path, format, length_ms, reporter, dialog, options] {
        run_ok = Mixdown(project, path.c_str(), format, length_ms < 0 ? 0 : length_ms, reporter, 0, options);
        PostMessageA(dialog, MSG_RUN_DONE, 0, 0);
    };
    try {
        worker = std::thread(run);
    } catch (const std::system_error&) {
        run();  // no thread to be had: the run takes the dialog's own time, as a command would
    }
}

void CLDl2::ShowRunState()
{
    if (!running || !progress)
        return;
    progress->NoticeTaken();
    SendDlgItemMessageA(window, IDC_OUTPUT_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(progress->Percent()), 0);
    const std::string text = progress->StatusText();
    if (text != ItemText(window, IDC_OUTPUT_COUNTER)) {
        SetDlgItemTextA(window, IDC_OUTPUT_COUNTER, text.c_str());
        UpdateWindow(GetDlgItem(window, IDC_OUTPUT_COUNTER));
    }
    SetCursor(WaitCursor());  // the pointer may have moved over a window since
}

void CLDl2::FinishRun()
{
    if (!running)
        return;
    if (worker.joinable())
        worker.join();
    ShowRunState();  // the last values, which may not have been notified
    running = false;
    if (!run_ok) {
        // What a failed run showed of its progress is no part of any file.
        SendDlgItemMessageA(window, IDC_OUTPUT_PROGRESS, PBM_SETPOS, 0, 0);
        Refuse(OutputFailedText(run_path));
    }
    const std::vector<int32_t> failed = progress ? progress->FailedSources() : std::vector<int32_t>{};
    if (!failed.empty() && model) {
        std::string text = "出力中に読めなくなったﾌｧｲﾙがあります。その後は無音にしました:";
        for (int32_t slot : failed)
            if (slot >= 0 && slot < model->source_count())
                text += "\n" + model->sources[static_cast<size_t>(slot)].path;
        MessageBoxA(window, text.c_str(), MESSAGE_TITLE, MB_OK | MB_ICONEXCLAMATION);
    }
    SetCursor(previous_cursor);
    SetDlgItemTextA(window, IDC_OUTPUT_COUNTER, "");
    WriteOutputFormatSettings(g_program.settings_path, run_rate, run_channels, run_bits, run_path);
    WriteOutputProjectSetting(g_program.settings_path, g_program.project_path);
    if (g_program.project_path.empty())
        g_program.untitled_output = run_path;
    EnableButtons(true);
    if (GetFocus() == window || !GetFocus())
        SetFocus(GetDlgItem(window, IDC_OUTPUT_START));
}

void CLDl2::EnableButtons(bool on)
{
    for (int id : BUTTONS)
        EnableWindow(GetDlgItem(window, id), on ? TRUE : FALSE);
}
