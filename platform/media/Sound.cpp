#include "platform/media/Sound.h"

#include "platform/core/Path.h"
#include "platform/media/MediaEngineInternal.h"
#include "platform/media/Wave.h"
#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using platform::WaveInfo;

// The bytes of the sound the flags name, or false.
bool SoundBytes(LPCTSTR pszSound, HMODULE hmod, DWORD flags, std::vector<uint8_t>& bytes)
{
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        HMODULE module = hmod ? hmod : BrevalResourceModule();
        HRSRC info = FindResource(module, pszSound, "WAVE");
        HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
        const void* data = handle ? LockResource(handle) : nullptr;
        if (!data) return false;
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.assign(p, p + SizeofResource(module, info));
        return true;
    }
    if (flags & SND_MEMORY) {
        // An image in memory tells its own length.
        const size_t size = platform::WaveImageSize(pszSound);
        if (size == 0) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(pszSound);
        bytes.assign(p, p + size);
        return true;
    }
    if (flags & SND_ALIAS) return false; // the desktop has no named system sounds for us
    std::ifstream in(platform::NativePath(pszSound), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

BOOL Play(std::vector<uint8_t> bytes, DWORD flags)
{
    platform::WaveOutput& out = platform::CurrentWaveOutput();
    WaveInfo info;
    if (!platform::ParseWave(bytes.data(), bytes.size(), info)) return FALSE;
    if ((flags & SND_NOSTOP) && out.Busy()) return FALSE;
    std::vector<uint8_t> samples(bytes.begin() + std::ptrdiff_t(info.dataOffset),
                                 bytes.begin() + std::ptrdiff_t(info.dataOffset + info.dataSize));
    const bool async = (flags & SND_ASYNC) != 0;
    // Looping needs a caller that goes on and stops the sound later.
    const bool loop = async && (flags & SND_LOOP);
    return out.Start(info, std::move(samples), loop, !async) ? TRUE : FALSE;
}

// The descriptions of the audio outputs.
QStringList AudioOutputs()
{
    platform::media::MediaEngine* engine = platform::media::LoadMediaEngine();
    return engine ? engine->AudioOutputs() : QStringList();
}

bool OnApplicationThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

BOOL PlaySound(LPCTSTR pszSound, HMODULE hmod, DWORD fdwSound)
{
    platform::WaveOutput& out = platform::CurrentWaveOutput();
    if (!pszSound || (fdwSound & SND_PURGE)) {
        if (OnApplicationThread()) out.Stop();
        else if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { platform::CurrentWaveOutput().Stop(); }, Qt::QueuedConnection);
        return TRUE;
    }
    if (!QCoreApplication::instance() || !out.Available()) return FALSE;
    std::vector<uint8_t> bytes;
    if (!SoundBytes(pszSound, hmod, fdwSound, bytes)) return FALSE;
    if (!OnApplicationThread()) {
        // The audio device belongs to the application's thread: other
        // threads hand the sound over and do not wait for it.
        WaveInfo info;
        if (!platform::ParseWave(bytes.data(), bytes.size(), info)) return FALSE;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [bytes, fdwSound] { Play(bytes, fdwSound | SND_ASYNC); },
            Qt::QueuedConnection);
        return TRUE;
    }
    return Play(std::move(bytes), fdwSound);
}

BOOL sndPlaySound(LPCTSTR lpszSound, UINT fuSound)
{
    return PlaySound(lpszSound, nullptr, fuSound & (SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_LOOP | SND_NOSTOP));
}

UINT waveOutGetNumDevs()
{
    if (!QCoreApplication::instance()) return 0;
    return platform::CurrentWaveOutput().Available() ? UINT(std::max<qsizetype>(1, AudioOutputs().size()))
                                                     : 0;
}

UINT waveOutGetDevCaps(UINT_PTR uDeviceID, LPWAVEOUTCAPS pwoc, UINT cbwoc)
{
    if (!pwoc || cbwoc < sizeof(WAVEOUTCAPS)) return MMSYSERR_INVALPARAM;
    // WAVE_MAPPER (-1) is the default device.
    const UINT count = waveOutGetNumDevs();
    if (count == 0 || (uDeviceID != UINT_PTR(-1) && uDeviceID >= count)) return MMSYSERR_BADDEVICEID;
    std::memset(pwoc, 0, sizeof(WAVEOUTCAPS));
    pwoc->vDriverVersion = 0x0100;
    QString name = QStringLiteral("Audio output");
    const QStringList outputs = AudioOutputs();
    if (uDeviceID < UINT_PTR(outputs.size())) name = outputs[qsizetype(uDeviceID)];
    std::strncpy(pwoc->szPname, name.toLatin1().constData(), MAXPNAMELEN - 1);
    pwoc->dwFormats = 0xFFF; // every classic rate, mono and stereo, 8 and 16 bits
    pwoc->wChannels = 2;
    pwoc->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

// The desktop has no sounds of the platform's alert types; every type
// plays the program's own "BEEP", and without an audio device the
// display's bell rings.
BOOL MessageBeep(UINT)
{
    if (PlaySound("BEEP", nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT)) return TRUE;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
    return TRUE;
}

BOOL Beep(DWORD, DWORD)
{
    return MessageBeep(0xFFFFFFFFu);
}
