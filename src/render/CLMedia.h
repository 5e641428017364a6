#pragma once
// One media-control device opened on a WAV file: play, stop, seek and status in milliseconds.
// Every command goes through mciSendCommandA and, except play, waits for its completion.
#include <cstdint>
#include <string>

#include "platform/mmsystem.h"
#include "platform/windows.h"

class CLMedia {
public:
    // notify: the window that gets MM_MCINOTIFY when a play ends; may be null. No device yet;
    // repeat on.
    explicit CLMedia(HWND notify = nullptr);
    // Close.
    ~CLMedia();
    CLMedia(const CLMedia&) = delete;
    CLMedia& operator=(const CLMedia&) = delete;

    // Closes any device, then opens the file, letting the platform pick the device, and sets the
    // time format to milliseconds. False, with no device, when the file cannot be opened.
    bool Open(const std::string& path);
    // A device is open and its mode is not "not ready".
    bool IsReady();
    bool IsPlaying();
    // When ready: plays from the current position to the end, the end notified to the notify
    // window. True when the command succeeded.
    bool Play();
    // The rest do something only when ready.
    void Stop();
    void Seek(uint32_t ms);  // a position past the length is refused by the device
    void Rewind();
    uint32_t Length();    // 0 when not ready
    uint32_t Position();  // 0 when not ready
    void SetRepeat(bool on) { repeat = on; }
    // A completion notice (MM_MCINOTIFY's wParam and lParam): when ready, the device is this
    // object's, the play ended normally and repeat is on, rewinds and plays again.
    void OnNotify(WPARAM code, LPARAM device_id);
    // Stop, then close the device; no device afterwards.
    void Close();

    MCIDEVICEID Device() const { return device; }
    bool Repeat() const { return repeat; }

private:
    bool SetMilliseconds();
    bool StatusItem(DWORD item, DWORD_PTR* value);

    HWND notify_window = nullptr;
    MCIDEVICEID device = 0;
    bool repeat = true;
    MCI_OPEN_PARMSA open_parms;
    MCI_PLAY_PARMS play_parms;
    MCI_SEEK_PARMS seek_parms;
    MCI_SET_PARMS set_parms;
    MCI_STATUS_PARMS status_parms;
    MCI_GENERIC_PARMS generic_parms;
};
