/*
 * Wraps an MCI device whose id, 0 for none, decides whether anything is sent. Open obtains the id
 * and Close clears it; in between, playing, seeking and status calls first check the device's
 * mode. Calls that deal in positions set the time format again beforehand, so their numbers are
 * milliseconds. The end of a play comes back through OnNotify, which the owner of the notify
 * window must call.
 */
#include "render/CLMedia.h"

namespace {

DWORD_PTR Parms(void* record) { return reinterpret_cast<DWORD_PTR>(record); }

}  // namespace

CLMedia::CLMedia(HWND notify) : notify_window(notify) {}

CLMedia::~CLMedia() { Close(); }

bool CLMedia::Open(const std::string& path)
{
    // Also leaves the id at 0, so a failed open ends with no device.
    Close();
    open_parms = MCI_OPEN_PARMSA{};
    open_parms.dwCallback = reinterpret_cast<DWORD_PTR>(notify_window);
    open_parms.lpstrElementName = path.c_str();  // no device type: the platform picks it for the file
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, Parms(&open_parms)) != 0)
        return false;
    // The text belongs to the caller's string, so the pointer is not kept beyond the call.
    open_parms.lpstrElementName = nullptr;
    device = open_parms.wDeviceID;
    SetMilliseconds();
    return true;
}

// Writes *value only on success; callers keep their own default otherwise.
bool CLMedia::StatusItem(DWORD item, DWORD_PTR* value)
{
    status_parms = MCI_STATUS_PARMS{};
    status_parms.dwItem = item;
    if (mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, Parms(&status_parms)) != 0)
        return false;
    *value = status_parms.dwReturn;
    return true;
}

bool CLMedia::SetMilliseconds()
{
    set_parms = MCI_SET_PARMS{};
    set_parms.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    return mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, Parms(&set_parms)) == 0;
}

bool CLMedia::IsReady()
{
    DWORD_PTR mode = 0;
    return device != 0 && StatusItem(MCI_STATUS_MODE, &mode) && mode != MCI_MODE_NOT_READY;
}

bool CLMedia::IsPlaying()
{
    DWORD_PTR mode = 0;
    return device != 0 && StatusItem(MCI_STATUS_MODE, &mode) && mode == MCI_MODE_PLAY;
}

bool CLMedia::Play()
{
    if (!IsReady())
        return false;
    SetMilliseconds();
    play_parms = MCI_PLAY_PARMS{};
    play_parms.dwCallback = reinterpret_cast<DWORD_PTR>(notify_window);
    // Without MCI_WAIT this returns as soon as playing has begun, and without MCI_FROM it begins
    // at the current position.
    return mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, Parms(&play_parms)) == 0;
}

void CLMedia::Stop()
{
    if (!IsReady())
        return;
    generic_parms = MCI_GENERIC_PARMS{};
    mciSendCommandA(device, MCI_STOP, MCI_WAIT, Parms(&generic_parms));
}

void CLMedia::Seek(uint32_t ms)
{
    if (!IsReady())
        return;
    SetMilliseconds();
    seek_parms = MCI_SEEK_PARMS{};
    seek_parms.dwTo = ms;
    mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, Parms(&seek_parms));
}

void CLMedia::Rewind()
{
    if (IsReady())
        Seek(0);
}

uint32_t CLMedia::Length()
{
    if (!IsReady())
        return 0;
    SetMilliseconds();
    DWORD_PTR ms = 0;
    return StatusItem(MCI_STATUS_LENGTH, &ms) ? static_cast<uint32_t>(ms) : 0;
}

uint32_t CLMedia::Position()
{
    if (!IsReady())
        return 0;
    SetMilliseconds();
    DWORD_PTR ms = 0;
    return StatusItem(MCI_STATUS_POSITION, &ms) ? static_cast<uint32_t>(ms) : 0;
}

void CLMedia::OnNotify(WPARAM code, LPARAM device_id)
{
    // A play cut short by Stop reports MCI_NOTIFY_ABORTED, so stopping does not set off a repeat.
    if (!IsReady() || static_cast<MCIDEVICEID>(device_id) != device || code != MCI_NOTIFY_SUCCESSFUL || !repeat)
        return;
    // The finished play left the position at the end, where a new one would have nothing to play.
    Rewind();
    Play();
}

void CLMedia::Close()
{
    if (device == 0)
        return;
    Stop();
    generic_parms = MCI_GENERIC_PARMS{};
    mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, Parms(&generic_parms));
    // Makes a second Close, such as the destructor's after an explicit one, do nothing.
    device = 0;
}
