// Media devices in the manner of the platform's media control interface: a
// file opened as a sequencer (MIDI through FluidSynth and a General MIDI
// sound font), as wave audio (through libsndfile) or as digital video
// (through Qt Multimedia), then played, paused, stopped, sought and stepped,
// with its mode, length and position. A play started with a notify window
// posts MM_MCINOTIFY to it when it ends. Sound goes to the audio output of
// AudioOut.h, silent when the machine has none. Names of the form
// "file.EXT+member" are read through the installed I/O procedures (Mmio.h).
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <vector>


constexpr UINT MM_MCINOTIFY = 0x3B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;
// Posted to a device's frame window when a film opened without waiting is
// ready (WPARAM 0) or cannot be played, while loading or later (WPARAM the
// error); LPARAM the device id.
constexpr UINT MM_MEDIA_STATUS = 0x3BA;

constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_RECORD = 527;
constexpr DWORD MCI_MODE_SEEK = 528;
constexpr DWORD MCI_MODE_PAUSE = 529;
constexpr DWORD MCI_MODE_OPEN = 530;

constexpr DWORD MCIERR_INVALID_DEVICE_ID = 257;
constexpr DWORD MCIERR_INVALID_DEVICE_NAME = 263;
constexpr DWORD MCIERR_PARAM_OVERFLOW = 268;
constexpr DWORD MCIERR_MISSING_PARAMETER = 273;
constexpr DWORD MCIERR_FILE_NOT_SAVED = 286;
constexpr DWORD MCIERR_SEQ_PORT_NONEXISTENT = 338;
constexpr DWORD MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr DWORD MCIERR_HARDWARE = 262;
constexpr DWORD MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr DWORD MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr DWORD MCIERR_FILE_NOT_FOUND = 275;
constexpr DWORD MCIERR_DEVICE_NOT_READY = 276;
constexpr DWORD MCIERR_EXTENSION_NOT_FOUND = 281;
constexpr DWORD MCIERR_OUTOFRANGE = 282;
constexpr DWORD MCIERR_INVALID_FILE = 296;

namespace platform {

class MediaDevice {
public:
    enum class Type { Auto, Sequencer, WaveAudio, DigitalVideo };

    virtual ~MediaDevice();

    // Opens a disk path or an I/O procedure name; the type Auto picks the
    // device by the (member's) extension. Null with the error set on failure.
    // bWait false: a film comes back while it still loads (mode
    // MCI_MODE_NOT_READY, length 0); a play, seek or stop asked meanwhile
    // takes effect once it is ready, and its frame window is told
    // (MM_MEDIA_STATUS). The message loop does not run inside.
    static std::unique_ptr<MediaDevice> Open(const CString& name, Type type, DWORD& error, bool bWait = true);
    // A device of the type opened without a file: it tells what it can do
    // and answers for its kind, and has nothing to play (Auto: no device).
    static std::unique_ptr<MediaDevice> OpenType(Type type, DWORD& error);
    // The device type an extension (".MID", ".WAV", ".AVI"...) opens.
    static Type TypeOfName(const CString& name);

    virtual Type GetType() const = 0;
    UINT GetId() const { return m_id; }

    // Plays from the position (from the start when at the end); notify: the
    // window told when the play ends (MCI_NOTIFY_SUCCESSFUL), is stopped
    // (MCI_NOTIFY_ABORTED) or is replaced by another (MCI_NOTIFY_SUPERSEDED).
    // lToMs: where the play ends (milliseconds; -1: the end of the medium);
    // it stops there, as at the end.
    DWORD Play(BOOL bRepeat, HWND hNotify = nullptr, LONG lToMs = -1);
    DWORD Pause();
    DWORD Resume();
    DWORD Stop();
    // Milliseconds from the start; beyond the length: MCIERR_OUTOFRANGE.
    DWORD Seek(LONG lMs);
    DWORD SeekToEnd() { return Seek(GetLength()); }
    // n frames on (video) or n tenths of a second (sound); stops playing.
    DWORD Step(LONG n);
    DWORD GetMode() const { return m_mode; }
    virtual LONG GetLength() const = 0;   // milliseconds
    virtual LONG GetPosition() const = 0; // milliseconds
    // Frames a second of a video, 0 without pictures.
    virtual double GetFrameRate() const { return 0; }
    // The natural size of the pictures, 0 x 0 without them.
    virtual SIZE GetSourceSize() const { return SIZE{0, 0}; }
    // The window invalidated as each new picture arrives.
    void SetFrameWindow(HWND hWnd) { m_hFrameWnd = hWnd; }
    // Draws the picture shown now into the rectangle; false without one.
    virtual bool DrawFrame(HDC hdc, const RECT& rc) const { return false; }
    // The centre pixel's colour of the picture shown now (tests, previews).
    virtual bool FramePixel(int x, int y, COLORREF& colour) const { return false; }
    // 0.0 to 1.0.
    virtual void SetVolume(double dVolume) {}
    // False for a device opened by its type alone.
    virtual bool HasMedium() const { return true; }
    // A film opened without waiting that is not ready yet.
    virtual bool IsLoading() const { return false; }
    // What the medium holds: pictures, sound.
    virtual bool HasPictures() const { return GetFrameRate() > 0; }
    virtual bool HasSoundTrack() const { return true; }
    // The name the medium was opened by (empty without one).
    CString GetName() const { return m_strName; }
    // The tempo of MIDI music in beats a minute (0 for other kinds); a
    // tempo set holds instead of the file's own, the position keeps its
    // place in the music.
    virtual DWORD GetTempo() const { return 0; }
    virtual DWORD SetTempo(DWORD dwBpm) { return MCIERR_UNSUPPORTED_FUNCTION; }
    // Writes the medium as a file of its kind (wave audio: a 16-bit PCM
    // wave file), replacing the file only once it is whole.
    virtual DWORD SaveAs(const CString& path) const { return MCIERR_UNSUPPORTED_FUNCTION; }

    // The text of an error code.
    static CString ErrorText(DWORD dwError);

protected:
    MediaDevice();
    virtual DWORD DoPlay() = 0;
    virtual void DoPause() = 0;
    virtual void DoResume() = 0;
    virtual void DoStop() = 0;
    virtual DWORD DoSeek(LONG lMs) = 0;
    virtual LONG StepLength() const { return 100; }
    virtual void SetRepeat(bool bRepeat) { m_bRepeat = bRepeat; }
    // The medium reached its end (a repeating one has restarted itself).
    void Ended();
    // Where the play ends now (milliseconds; -1: the end of the medium).
    LONG PlayEnd() const { return m_lPlayTo; }
    void FrameArrived();
    void Notify(WPARAM code);
    // The medium opened without waiting is ready (error 0) or cannot be
    // played; called from the event loop. What was asked meanwhile is done.
    void Settled(DWORD error);
    // A medium that was ready stopped with an error.
    void FailedLater(DWORD error);

    bool m_bRepeat = false;
    DWORD m_mode = MCI_MODE_STOP;

private:
    void PostStatus(DWORD error);

    LONG m_lPlayTo = -1;
    LONG m_lSeekPending = -1; // a seek asked while loading
    CString m_strName;
    UINT m_id;
    HWND m_hNotify = nullptr;
    HWND m_hFrameWnd = nullptr;
};

// The extensions of the films the engine opens (upper case, with the dot:
// ".AVI", ".MP4", ...), and whether a name (or an I/O procedure's member
// name) has one of them.
const std::vector<const char*>& FilmExtensions();
bool IsFilmName(const CString& name);

// The sound track of a film (or any sound file) decoded whole into 16-bit
// PCM; false when it has none or cannot be read.
bool DecodeSoundTrack(const CString& name, int& sampleRate, int& channels, std::vector<uint8_t>& samples);

} // namespace platform
