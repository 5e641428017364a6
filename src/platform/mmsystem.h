#pragma once
// The media control interface: wave-audio devices opened on WAV files, played asynchronously with
// a completion notice. No Qt.
#include "platform/win_types.h"

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_SEEK 0x0807
#define MCI_STOP 0x0808
#define MCI_PAUSE 0x0809
#define MCI_SET 0x080D
#define MCI_STATUS 0x0814

#define MCI_NOTIFY 0x00000001u
#define MCI_WAIT 0x00000002u
#define MCI_FROM 0x00000004u
#define MCI_TO 0x00000008u
#define MCI_OPEN_SHAREABLE 0x00000100u
#define MCI_OPEN_ELEMENT 0x00000200u
#define MCI_OPEN_ALIAS 0x00000400u
#define MCI_OPEN_TYPE_ID 0x00001000u
#define MCI_OPEN_TYPE 0x00002000u
#define MCI_SEEK_TO_START 0x00000100u
#define MCI_SEEK_TO_END 0x00000200u
#define MCI_STATUS_ITEM 0x00000100u
#define MCI_SET_TIME_FORMAT 0x00000400u

#define MCI_STATUS_LENGTH 0x00000001u
#define MCI_STATUS_POSITION 0x00000002u
#define MCI_STATUS_MODE 0x00000004u
#define MCI_STATUS_TIME_FORMAT 0x00000006u
#define MCI_STATUS_READY 0x00000007u

#define MCI_FORMAT_MILLISECONDS 0
#define MCI_FORMAT_BYTES 8
#define MCI_FORMAT_SAMPLES 9

#define MCI_MODE_NOT_READY 524
#define MCI_MODE_STOP 525
#define MCI_MODE_PLAY 526
#define MCI_MODE_RECORD 527
#define MCI_MODE_SEEK 528
#define MCI_MODE_PAUSE 529
#define MCI_MODE_OPEN 530

// wParam of MM_MCINOTIFY; lParam is the device id.
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)

// The callback field of every record holds the notification window (an HWND).
struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;           // out
    const char* lpstrDeviceType = nullptr;  // "waveaudio" or NULL
    const char* lpstrElementName = nullptr;  // the file (UTF-8)
    const char* lpstrAlias = nullptr;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTo = 0;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTimeFormat = 0;
    DWORD dwAudio = 0;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD_PTR dwReturn = 0;  // out
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};

// 0 on success, an MCIERR_ code otherwise (the device is then unchanged). A device opens on any
// RIFF "WAVE" PCM file of 8 or 16 bits and 1 or 2 channels, whatever its name; it starts stopped
// at position 0 with milliseconds as its time format. MCI_PLAY returns at once; at the end the
// device stops at its length and, when the play asked for MCI_NOTIFY with a callback window,
// MM_MCINOTIFY(MCI_NOTIFY_SUCCESSFUL, device) is posted there. A stop, seek, close or new play
// that cuts a pending notice posts it as MCI_NOTIFY_ABORTED, or as MCI_NOTIFY_SUPERSEDED when the
// new command asks for a notice itself.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR parameters);

// Wave output written ahead: the program hands over blocks of frames it has made and they are
// played in order, converted for the device as the media interface converts when the device
// will not take the format. All calls come from the program's thread.
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using MMRESULT = UINT;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32

#define WAVE_MAPPER ((UINT)-1)
#define CALLBACK_NULL 0x00000000u
#define WAVE_FORMAT_PCM_TAG 1

#define WHDR_DONE 0x00000001u

#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002
#define TIME_BYTES 0x0004

struct WAVEFORMATEX {
    WORD wFormatTag = WAVE_FORMAT_PCM_TAG;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};

struct MMTIME {
    UINT wType = TIME_SAMPLES;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u = {0};
};

// Opens the default output (WAVE_MAPPER, with CALLBACK_NULL: no notices) for PCM of 8 or 16 bits
// and 1 or 2 channels. MMSYSERR_NODRIVER when no output device exists, WAVERR_BADFORMAT for
// another format, MMSYSERR_ALLOCATED when the device will not start.
MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// Queues the header's bytes (whole frames) behind those written before. The bytes are taken at
// once: the header comes back with WHDR_DONE and may be filled again straight away.
// MMSYSERR_ERROR once the device has gone away.
MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size);
// The played position: TIME_SAMPLES counts frames heard since the open (TIME_MS and TIME_BYTES
// the same in those units; other types are answered in samples). MMSYSERR_ERROR once the device
// has gone away.
MMRESULT waveOutGetPosition(HWAVEOUT out, MMTIME* time, UINT size);
// Stops at once, dropping what has not been played; the position starts again from 0 and the
// next write starts the device again.
MMRESULT waveOutReset(HWAVEOUT out);
MMRESULT waveOutClose(HWAVEOUT out);
// Milliseconds on the layer clock (the virtual clock in test mode).
DWORD timeGetTime();
