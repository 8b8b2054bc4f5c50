// Sounds in the manner of the platform's PlaySound: one sound at a time,
// from a wave resource, memory or a file, played at once or waited for, and
// stopped by the next sound or by PlaySound(NULL). Without an audio device
// every call returns FALSE at once and says nothing.
#pragma once

#include "platform/core/Types.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// pszSound: a WAVE resource name of hmod (SND_RESOURCE), a RIFF image
// (SND_MEMORY) or a file path (SND_FILENAME, also the default). NULL stops
// the sound that plays. A damaged or unplayable sound gives FALSE.
BOOL PlaySound(LPCTSTR pszSound, HMODULE hmod, DWORD fdwSound);
BOOL sndPlaySound(LPCTSTR lpszSound, UINT fuSound);

// Wave output devices: the audio outputs that the desktop offers.
constexpr UINT MMSYSERR_NOERROR = 0;
constexpr UINT MMSYSERR_BADDEVICEID = 2;
constexpr UINT MMSYSERR_INVALPARAM = 11;
constexpr int MAXPNAMELEN = 32;
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;
struct WAVEOUTCAPS {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};
typedef WAVEOUTCAPS* LPWAVEOUTCAPS;
UINT waveOutGetNumDevs();
UINT waveOutGetDevCaps(UINT_PTR uDeviceID, LPWAVEOUTCAPS pwoc, UINT cbwoc);
