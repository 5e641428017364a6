// The media control interface: wave-audio devices over WAV files the layer decodes itself, with the
// stop / play state machine, positions in milliseconds and completion notices.
#include "platform/mmsystem.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>

#include "platform/audio_device.h"
#include "platform/controls_test_hooks.h"
#include "platform/window_internal.h"
#include "wave/source_reader.h"
#include "wave/wave_reader.h"

namespace layer {
namespace {

// One opened file. While stopped, position_ms is the truth; while playing, the position is worked
// out from from_ms plus the output's elapsed time, and position_ms stays stale until Halt or
// CheckEnd writes it back.
struct DEVICE {
    std::string path;
    PCM_FORMAT format;
    int64_t frames = 0;
    int64_t length_ms = 0;
    bool playing = false;
    int64_t position_ms = 0;  // while stopped
    int64_t from_ms = 0;      // while playing: where the play began and where it ends
    int64_t to_ms = 0;
    std::unique_ptr<AUDIO_OUTPUT> output;
    // Tells CheckEnd how to detect the end: a silent output is over when the position reaches
    // to_ms, a sink when it reports Finished().
    bool silent = false;
    HWND notify = nullptr;  // the window of a pending completion notice
};

struct MCI_STATE {
    std::map<MCIDEVICEID, DEVICE> devices;
    // ResetMciState does not wind this back, so an id kept from before a reset does not name a
    // device opened after it.
    MCIDEVICEID next_id = 1;
    std::vector<layer_test::MCI_LOG_ENTRY> log;
    bool force_silent = false;
};

MCI_STATE& M()
{
    static MCI_STATE m;
    return m;
}

// Clearing the devices destroys their outputs without posting any pending notice.
void ResetMciState()
{
    M().devices.clear();
    M().log.clear();
    M().force_silent = false;
    ResetTestAudioSink();
}

// The notice is posted, so the window handles it later from its queue and not inside the command
// that caused it. With a null or already destroyed window it is dropped.
void Notify(HWND hwnd, MCIDEVICEID id, WPARAM code)
{
    if (hwnd && IsWindow(hwnd))
        PostMessageA(hwnd, MM_MCINOTIFY, code, LPARAM(id));
}

// A command that ends a pending notice: it goes out as aborted, or as superseded when the new
// command wants a notice of its own.
void CutNotice(DEVICE& d, MCIDEVICEID id, DWORD_PTR flags)
{
    if (!d.notify)
        return;
    HWND h = d.notify;
    // Cleared along with the post, so one play yields at most one notice, whether cut short here
    // or completed in CheckEnd.
    d.notify = nullptr;
    Notify(h, id, (flags & MCI_NOTIFY) ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
}

// The clamp keeps a late poll from reporting past the end: from 2000 with 3500 elapsed gives 5500,
// which becomes 5000 when to_ms is 5000. Without an output it is simply from_ms.
int64_t PlayingPosition(DEVICE& d)
{
    int64_t p = d.from_ms + (d.output ? d.output->ElapsedMs() : 0);
    return std::min(std::max(p, d.from_ms), d.to_ms);
}

// Needs from_ms and to_ms already set. Silence is assumed first and withdrawn only when a sink
// really starts, so a play goes ahead on a machine without audio.
void StartOutput(DEVICE& d)
{
    d.output.reset();
    d.silent = true;
    if (!M().force_silent && AudioOutputAvailable()) {
        int64_t rate = d.format.sample_rate;
        // Milliseconds become frames: 1500 ms at 44100 Hz is frame 66150. A play to the end uses
        // the exact frame count because length_ms was rounded down: 100 frames at 44100 Hz count
        // as 2 ms, which would convert back to only 88 frames.
        d.output = StartSinkOutput(d.path, d.format, d.from_ms * rate / 1000, d.to_ms >= d.length_ms ? d.frames : d.to_ms * rate / 1000);
        d.silent = d.output == nullptr;
    }
    if (!d.output)
        d.output = StartSilentOutput(d.to_ms - d.from_ms);
}

// The position has to be taken before the output is dropped, since the elapsed time comes from it.
// No notice is sent here; callers run CutNotice first.
void Halt(DEVICE& d)
{
    if (d.playing)
        d.position_ms = PlayingPosition(d);
    d.playing = false;
    d.output.reset();
}

// Notices the end of a play (and a real output that broke down, which carries on silently).
void CheckEnd(MCIDEVICEID id, DEVICE& d)
{
    if (!d.playing)
        return;
    if (!d.silent && d.output && d.output->Failed()) {
        // The position is read from the failed output before it is replaced. The new one measures
        // its own elapsed time, so the start moves too: failing at 3000 of a play to 8000 leaves
        // from_ms 3000 and 5000 ms of silence.
        int64_t at = PlayingPosition(d);
        d.from_ms = at;
        d.output = StartSilentOutput(d.to_ms - at);
        d.silent = true;
    }
    bool done = d.silent ? PlayingPosition(d) >= d.to_ms : (d.output && d.output->Finished());
    if (!done)
        return;
    d.playing = false;
    d.position_ms = d.to_ms;
    d.output.reset();
    HWND h = d.notify;
    d.notify = nullptr;
    Notify(h, id, MCI_NOTIFY_SUCCESSFUL);
}

// CheckEnd changes devices in place and neither adds nor erases one, so the map iteration stays
// valid.
void PollDevices()
{
    for (auto& [id, d] : M().devices)
        CheckEnd(id, d);
}

// Both public entry points call this, and the flag keeps the hooks from being registered twice.
// Without the poll, the end of a play would be noticed only when a later command happened to run
// CheckEnd.
void EnsureHooks()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    AddTestModeReset(&ResetMciState);
    AddLoopPoll(&PollDevices);
}

HWND CallbackWindow(DWORD_PTR callback) { return reinterpret_cast<HWND>(callback); }

// Everything is checked before an id is taken, so a failed open leaves no device behind and uses
// up no id.
MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMSA* p, std::string* args)
{
    if (!p)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (flags & MCI_OPEN_TYPE) {
        std::string type = (flags & MCI_OPEN_TYPE_ID) || !p->lpstrDeviceType ? "" : p->lpstrDeviceType;
        *args += "type=" + type + " ";
        // Lowercasing covers ASCII letters only, so the match ignores case whatever the locale.
        std::string lower;
        for (char c : type)
            lower += char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        if (lower != "waveaudio")
            return MCIERR_INVALID_DEVICE_NAME;
    }
    if (!(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName)
        return MCIERR_MISSING_PARAMETER;
    std::string path = p->lpstrElementName;
    *args += "element=" + path;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return MCIERR_FILE_NOT_FOUND;
    // Opened by content: any RIFF WAVE PCM file, or any sound file libsndfile decodes, whatever
    // its name.
    const SOURCE_INFO info = JudgeSourceFile(path.c_str());
    if (info.verdict != WAVE_READABLE)
        return MCIERR_INVALID_FILE;
    DEVICE d;
    d.path = path;
    d.format = info.format;
    d.frames = info.frame_count;
    // A zero rate must be refused before the division below.
    if (d.format.sample_rate == 0)
        return MCIERR_INVALID_FILE;
    // Rounded down to whole milliseconds: 110250 frames at 44100 Hz give 2500.
    d.length_ms = d.frames * 1000 / int64_t(d.format.sample_rate);
    MCIDEVICEID id = M().next_id++;
    M().devices[id] = std::move(d);
    p->wDeviceID = id;
    if (flags & MCI_NOTIFY)
        Notify(CallbackWindow(p->dwCallback), id, MCI_NOTIFY_SUCCESSFUL);
    return 0;
}

// Without MCI_FROM the play continues from the current position, and without MCI_TO it runs to the
// end of the file.
MCIERROR Play(MCIDEVICEID id, DEVICE& d, DWORD_PTR flags, MCI_PLAY_PARMS* p, std::string* args)
{
    if ((flags & (MCI_FROM | MCI_TO)) && !p)
        return MCIERR_NULL_PARAMETER_BLOCK;
    int64_t from = d.playing ? PlayingPosition(d) : d.position_ms;
    int64_t to = d.length_ms;
    if (flags & MCI_FROM) {
        *args += "from=" + std::to_string(p->dwFrom) + " ";
        from = p->dwFrom;
    }
    if (flags & MCI_TO) {
        *args += "to=" + std::to_string(p->dwTo);
        to = p->dwTo;
    }
    // Checked before anything changes, so a refused command leaves a running play and its notice
    // alone. Equal bounds pass as an empty play; at position 4000 a lone MCI_TO of 3000 is out of
    // range.
    if (from < 0 || from > d.length_ms || to > d.length_ms || to < from)
        return MCIERR_OUTOFRANGE;
    // The old notice must be cut before the new window is stored below, or the new play would
    // cancel its own notice.
    CutNotice(d, id, flags);
    Halt(d);
    d.playing = true;
    d.from_ms = from;
    d.to_ms = to;
    if ((flags & MCI_NOTIFY) && p)
        d.notify = CallbackWindow(p->dwCallback);
    StartOutput(d);
    CheckEnd(id, d);  // a play from the end is over at once
    return 0;
}

// Takes exactly one of the three targets; two together are incompatible, none is a missing
// parameter. A seek leaves the device stopped, and Command posts its notice.
MCIERROR Seek(MCIDEVICEID id, DEVICE& d, DWORD_PTR flags, MCI_SEEK_PARMS* p, std::string* args)
{
    int64_t to;
    DWORD_PTR which = flags & (MCI_TO | MCI_SEEK_TO_START | MCI_SEEK_TO_END);
    if (which == MCI_SEEK_TO_START) {
        to = 0;
        *args += "start";
    } else if (which == MCI_SEEK_TO_END) {
        to = d.length_ms;
        *args += "end";
    } else if (which == MCI_TO) {
        if (!p)
            return MCIERR_NULL_PARAMETER_BLOCK;
        to = p->dwTo;
        *args += "to=" + std::to_string(p->dwTo);
    } else {
        return which ? MCIERR_FLAGS_NOT_COMPATIBLE : MCIERR_MISSING_PARAMETER;
    }
    if (to < 0 || to > d.length_ms)
        return MCIERR_OUTOFRANGE;
    CutNotice(d, id, flags);
    Halt(d);
    d.position_ms = to;
    return 0;
}

MCIERROR Status(MCIDEVICEID id, DEVICE& d, DWORD_PTR flags, MCI_STATUS_PARMS* p, std::string* args,
                DWORD_PTR* returned)
{
    if (!p)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_PARAMETER;
    *args += "item=" + std::to_string(p->dwItem);
    // Settles a play that has run out since the last poll, so the mode reads stopped and the
    // position is the play's end.
    CheckEnd(id, d);
    switch (p->dwItem) {
    case MCI_STATUS_MODE: p->dwReturn = d.playing ? MCI_MODE_PLAY : MCI_MODE_STOP; break;
    case MCI_STATUS_LENGTH: p->dwReturn = DWORD_PTR(d.length_ms); break;
    case MCI_STATUS_POSITION: p->dwReturn = DWORD_PTR(d.playing ? PlayingPosition(d) : d.position_ms); break;
    case MCI_STATUS_TIME_FORMAT: p->dwReturn = MCI_FORMAT_MILLISECONDS; break;
    case MCI_STATUS_READY: p->dwReturn = TRUE; break;
    default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
    *returned = p->dwReturn;
    return 0;
}

MCIERROR Command(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR parameters, std::string* args,
                 DWORD_PTR* returned)
{
    // Open comes before the lookup because no device exists yet; the id passed in is ignored.
    if (command == MCI_OPEN) {
        auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
        MCIERROR e = Open(flags, p, args);
        if (!e)
            *returned = p->wDeviceID;
        return e;
    }
    auto it = M().devices.find(id);
    if (it == M().devices.end())
        return MCIERR_INVALID_DEVICE_ID;
    DEVICE& d = it->second;
    auto* generic = reinterpret_cast<MCI_GENERIC_PARMS*>(parameters);
    MCIERROR e = 0;
    switch (command) {
    case MCI_PLAY:
        // Play notifies at its end, not now.
        return Play(id, d, flags, reinterpret_cast<MCI_PLAY_PARMS*>(parameters), args);
    case MCI_STOP:
        // A play that has already run out gets its success notice here, before CutNotice could
        // report it as aborted.
        CheckEnd(id, d);
        CutNotice(d, id, flags);
        Halt(d);
        break;
    case MCI_SEEK:
        e = Seek(id, d, flags, reinterpret_cast<MCI_SEEK_PARMS*>(parameters), args);
        break;
    case MCI_SET: {
        auto* p = reinterpret_cast<MCI_SET_PARMS*>(parameters);
        if (!(flags & MCI_SET_TIME_FORMAT))
            return MCIERR_MISSING_PARAMETER;
        if (!p)
            return MCIERR_NULL_PARAMETER_BLOCK;
        *args += "time_format=" + std::to_string(p->dwTimeFormat);
        if (p->dwTimeFormat != MCI_FORMAT_MILLISECONDS)
            return MCIERR_BAD_TIME_FORMAT;
        break;
    }
    case MCI_STATUS:
        return Status(id, d, flags, reinterpret_cast<MCI_STATUS_PARMS*>(parameters), args, returned);
    case MCI_CLOSE: {
        CutNotice(d, id, flags);
        // This destroys the element d refers to, so only id and the caller's parameters may be
        // used afterwards.
        M().devices.erase(it);
        if ((flags & MCI_NOTIFY) && generic)
            Notify(CallbackWindow(generic->dwCallback), id, MCI_NOTIFY_SUCCESSFUL);
        return 0;
    }
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
    // Reached by stop, seek and set, which are complete at once. The generic view works for each
    // block because MCI parameter structures begin with dwCallback.
    if (!e && (flags & MCI_NOTIFY) && generic)
        Notify(CallbackWindow(generic->dwCallback), id, MCI_NOTIFY_SUCCESSFUL);
    return e;
}

}  // namespace
}  // namespace layer

using namespace layer;

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR parameters)
{
    EnsureHooks();
    std::string args;
    DWORD_PTR returned = 0;
    MCIERROR result = Command(device, command, flags, parameters, &args, &returned);
    // Failed commands are logged too. For an open, the new id is in returned, while device holds
    // what the caller passed.
    if (TestMode()) {
        layer_test::MCI_LOG_ENTRY entry;
        entry.device = device;
        entry.command = command;
        entry.flags = flags;
        entry.arguments = args;
        entry.result = result;
        entry.returned = returned;
        M().log.push_back(entry);
    }
    return result;
}

namespace layer_test {

std::vector<MCI_LOG_ENTRY> MciLog() { return M().log; }

// Read when a play starts, so a sink already playing carries on. The hooks are registered here as
// well, so a test mode reset undoes the setting even if no command was sent.
void UseSilentDevice(bool silent)
{
    EnsureHooks();
    M().force_silent = silent;
}

}  // namespace layer_test
