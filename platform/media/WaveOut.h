// Wave output in the manner of the platform's waveOut calls: a device opened
// for one format, buffers written to it in order, a window told (MM_WOM_DONE,
// posted) as each buffer has played, position, pause, reset and volume. The
// mapper takes PCM as it stands and converts the ADPCM formats of wave files
// (Microsoft and IMA) to PCM buffer by buffer. The samples go to the audio
// output of AudioOut.h, silent when the machine has no audio device.
#pragma once

#include "platform/core/Types.h"
#include "platform/media/Sound.h"

struct HWAVEOUT__;
typedef HWAVEOUT__* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;

#ifndef BREVAL_WAVEFORMATEX_DEFINED
#define BREVAL_WAVEFORMATEX_DEFINED
// 18 bytes, as files store it; cbSize extra bytes follow it in memory.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
#endif
typedef WAVEFORMATEX* LPWAVEFORMATEX;

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
typedef WAVEHDR* LPWAVEHDR;

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};
typedef MMTIME* LPMMTIME;

constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;
constexpr UINT WAVE_MAPPER = UINT(-1);
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD WAVE_ALLOWSYNC = 0x0002;
constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_INQUEUE = 0x00000010;
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;
constexpr UINT MMSYSERR_ERROR = 1;
constexpr UINT MMSYSERR_ALLOCATED = 4;
constexpr UINT MMSYSERR_INVALHANDLE = 5;
constexpr UINT MMSYSERR_NODRIVER = 6;
constexpr UINT MMSYSERR_NOMEM = 7;
constexpr UINT WAVERR_BADFORMAT = 32;
constexpr UINT WAVERR_STILLPLAYING = 33;
constexpr UINT WAVERR_UNPREPARED = 34;

// hwndCallback: the window (CALLBACK_WINDOW) that gets MM_WOM_DONE with the
// header as lParam. The format is read with its cbSize extra bytes.
UINT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                 DWORD_PTR dwInstance, DWORD fdwOpen);
UINT waveOutClose(HWAVEOUT hwo);
UINT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
UINT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
UINT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
UINT waveOutPause(HWAVEOUT hwo);
UINT waveOutRestart(HWAVEOUT hwo);
// Ends playback at once; the queued buffers are marked done without a
// message (a later playback must not see them).
UINT waveOutReset(HWAVEOUT hwo);
// TIME_BYTES: bytes of the opened format played; other types are answered
// in bytes too, as the platform does for what it does not support.
UINT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt);
UINT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume);
UINT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume);

namespace platform {
// The number of open wave-out devices (tests check nothing is left open).
int OpenWaveOutCount();
// Whether the mapper can play this format (PCM 8/16 bits, or ADPCM).
bool WaveOutFormatSupported(const WAVEFORMATEX* pwfx);
} // namespace platform
