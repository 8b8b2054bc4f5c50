/*
 * Plays queued sound buffers through an audio stream that pulls its samples: waveOutOpen builds a
 * device that is itself the stream's PcmSource, waveOutWrite appends to its queue, and ReadPcm
 * drains that queue from the front. ADPCM is decoded whole at write time, while PCM is read
 * straight from the caller's memory. A header must be prepared before it is written, and the queue
 * must be empty, by playing out or by waveOutReset, before waveOutClose accepts the device. Calls
 * that take a handle look it up in OpenDevices first.
 */
#include "platform/media/WaveOut.h"

#include "platform/media/AudioOut.h"
#include "platform/media/MediaEngineInternal.h"
#include "platform/ui/MessageLoop.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace {

// A buffer converted by the mapper, or the caller's own PCM buffer.
struct Queued {
    // Owned by the caller; it must stay alive while queued, because ReadPcm and waveOutReset write
    // its flags.
    WAVEHDR* header = nullptr;
    std::vector<uint8_t> converted; // empty: PCM read from the header itself
    size_t size = 0;                // PCM bytes to play
    size_t done = 0;                // PCM bytes handed to the output
    DWORD sourceBytes = 0;          // bytes of the opened format it stands for
};

// The in-memory WAV image the sound file reader reads one buffer of ADPCM
// blocks from.
class MemoryImage : public platform::media::ByteSource {
public:
    int64_t Size() const override { return int64_t(bytes.size()); }
    int64_t Read(void* out, int64_t count, int64_t at) override
    {
        // A position exactly at the end is allowed and reads 0 bytes; only one past it is an
        // error.
        if (at < 0 || at > Size())
            return -1;
        // Cuts the read at the end of the image: with 100 bytes, 32 asked for at 90 give 10.
        const int64_t n = std::clamp<int64_t>(Size() - at, 0, count);
        std::memcpy(out, bytes.data() + at, size_t(n));
        return n;
    }
    std::vector<uint8_t> bytes;
};

// Appends the low byte first, as RIFF stores its numbers: 1064 (0x428) becomes 28 04 00 00.
void PutLe32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// ADPCM blocks to 16-bit PCM through the sound file reader: the blocks are
// wrapped in a WAV image with the opened format's "fmt " chunk.
bool DecodeAdpcm(const std::vector<uint8_t>& fmtChunk, const uint8_t* data, size_t size, std::vector<uint8_t>& pcm)
{
    // Declared before the reader that is opened on it, so it is destroyed after that reader.
    MemoryImage image;
    auto& b = image.bytes;
    b.reserve(size + fmtChunk.size() + 64);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: "WAVE" (4), the "fmt " header (8), the
    // format and its pad byte, the "data" header (8) and the samples. A 20-byte format with 1024
    // bytes of blocks gives 4 + 8 + 20 + 0 + 8 + 1024 = 1064.
    PutLe32(b, uint32_t(4 + 8 + fmtChunk.size() + (fmtChunk.size() & 1) + 8 + size));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe32(b, uint32_t(fmtChunk.size()));
    b.insert(b.end(), fmtChunk.begin(), fmtChunk.end());
    // RIFF chunks start at even offsets; the pad byte counts in the RIFF size but not in the
    // chunk's own size.
    if (fmtChunk.size() & 1)
        b.push_back(0);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLe32(b, uint32_t(size));
    b.insert(b.end(), data, data + size);
    platform::media::MediaEngine* engine = platform::media::LoadMediaEngine();
    std::unique_ptr<platform::media::SoundFile> file = engine ? engine->OpenSoundFile(image) : nullptr;
    if (!file)
        return false;
    // Room for 4096 frames of all channels, matching the count asked of ReadFrames below.
    std::vector<short> frames(4096 * size_t(std::max(1, file->channels)));
    pcm.clear();
    for (;;) {
        // Counts frames, not bytes: 4096 stereo frames append 4096 * 2 * 2 = 16384 bytes. Zero or
        // a negative result ends the loop, and what was decoded until then is kept.
        const int64_t n = file->ReadFrames(frames.data(), 4096);
        if (n <= 0)
            break;
        const auto* p = reinterpret_cast<const uint8_t*>(frames.data());
        pcm.insert(pcm.end(), p, p + size_t(n) * size_t(file->channels) * 2);
    }
    return true;
}

} // namespace

// An open device. The audio stream holds it as its sample source, so it must not be destroyed
// before the stream is.
struct HWAVEOUT__ : platform::PcmSource {
    WAVEFORMATEX format{};
    std::vector<uint8_t> fmtChunk; // the format with its extra bytes, as a file holds it
    bool mapped = false;           // ADPCM converted to 16-bit PCM
    platform::PcmFormat pcm;
    HWND callback = nullptr;
    // In playing order; only the front buffer can be partly consumed.
    std::deque<Queued> queue;
    std::unique_ptr<platform::AudioStream> stream;
    // Two 16-bit levels, one per half; the initial value is full level in both.
    DWORD volume = 0xFFFFFFFF;
    DWORD sourcePlayed = 0; // source bytes of the buffers fully played
    bool paused = false;

    // Fills the stream's buffer across buffer borders. With 600 and 700 bytes queued and max 1000,
    // it finishes the first buffer, takes 400 bytes of the second and leaves done at 400 for the
    // next call. It returns less than max when the queue runs dry.
    size_t ReadPcm(uint8_t* out, size_t max) override
    {
        size_t n = 0;
        while (n < max && !queue.empty()) {
            Queued& q = queue.front();
            const uint8_t* from = q.converted.empty() ? reinterpret_cast<const uint8_t*>(q.header->lpData)
                                                      : q.converted.data();
            const size_t k = std::min(max - n, q.size - q.done);
            std::memcpy(out + n, from + q.done, k);
            n += k;
            q.done += k;
            // Also true at once for a buffer of size 0, which is therefore completed like the
            // others instead of blocking the queue.
            if (q.done >= q.size) {
                // Saved first, because pop_front destroys q. The flags are set before the message
                // is posted, so the window finds the header done and free to unprepare.
                WAVEHDR* header = q.header;
                sourcePlayed += q.sourceBytes;
                queue.pop_front();
                header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
                if (callback)
                    ::PostMessage(callback, MM_WOM_DONE, WPARAM(this), LPARAM(header));
            }
        }
        return n;
    }
    // The device never ends by itself: it waits for the next buffer.
    bool AtEnd() const override { return false; }

    // Scales progress in the front buffer from PCM back to source bytes: 1024 ADPCM bytes decoded
    // to 4000 PCM bytes, 2000 of them handed out, count as 512. The product is taken in 64 bits
    // because it can exceed a DWORD, and size 0 is answered early to avoid dividing by it.
    DWORD PartialSourceBytes() const
    {
        if (queue.empty() || queue.front().size == 0)
            return 0;
        const Queued& q = queue.front();
        return DWORD(uint64_t(q.sourceBytes) * q.done / q.size);
    }
};

namespace {

std::set<HWAVEOUT>& OpenDevices()
{
    static std::set<HWAVEOUT> devices;
    return devices;
}

// Compares the pointer value only and never dereferences it, so a handle already closed is refused
// without reading freed memory.
bool Valid(HWAVEOUT hwo)
{
    return hwo && OpenDevices().count(hwo) != 0;
}

} // namespace

namespace platform {

int OpenWaveOutCount()
{
    return int(OpenDevices().size());
}

bool WaveOutFormatSupported(const WAVEFORMATEX* pwfx)
{
    // The block size must not be 0, because waveOutWrite divides by it.
    if (!pwfx || pwfx->nChannels < 1 || pwfx->nChannels > 8 || pwfx->nSamplesPerSec < 1000 ||
        pwfx->nSamplesPerSec > 384000 || pwfx->nBlockAlign == 0)
        return false;
    // PCM has to be consistent in itself: 2 channels of 16 bits need a block of 4 bytes. For ADPCM
    // only the tag is checked here, and bad details show up when a buffer is decoded.
    if (pwfx->wFormatTag == 1)
        return (pwfx->wBitsPerSample == 8 || pwfx->wBitsPerSample == 16) &&
               pwfx->nBlockAlign == pwfx->nChannels * pwfx->wBitsPerSample / 8;
    return pwfx->wFormatTag == WAVE_FORMAT_ADPCM || pwfx->wFormatTag == WAVE_FORMAT_IMA_ADPCM;
}

} // namespace platform

UINT waveOutOpen(LPHWAVEOUT phwo, UINT, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen)
{
    if (!platform::WaveOutFormatSupported(pwfx))
        return WAVERR_BADFORMAT;
    // A query ends here, before phwo is looked at, so it may pass a null phwo and opens nothing.
    if (fdwOpen & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!phwo)
        return MMSYSERR_INVALPARAM;
    auto device = std::make_unique<HWAVEOUT__>();
    device->format = *pwfx;
    const auto* raw = reinterpret_cast<const uint8_t*>(pwfx);
    // The 18 bytes as a file stores them, then the extra bytes.
    device->fmtChunk.resize(18 + (pwfx->wFormatTag == 1 ? 0 : pwfx->cbSize));
    // Written byte by byte, low byte first, so the chunk does not depend on the machine's byte
    // order.
    const uint8_t head[18] = {uint8_t(pwfx->wFormatTag), uint8_t(pwfx->wFormatTag >> 8), uint8_t(pwfx->nChannels),
                              uint8_t(pwfx->nChannels >> 8), uint8_t(pwfx->nSamplesPerSec),
                              uint8_t(pwfx->nSamplesPerSec >> 8), uint8_t(pwfx->nSamplesPerSec >> 16),
                              uint8_t(pwfx->nSamplesPerSec >> 24), uint8_t(pwfx->nAvgBytesPerSec),
                              uint8_t(pwfx->nAvgBytesPerSec >> 8), uint8_t(pwfx->nAvgBytesPerSec >> 16),
                              uint8_t(pwfx->nAvgBytesPerSec >> 24), uint8_t(pwfx->nBlockAlign),
                              uint8_t(pwfx->nBlockAlign >> 8), uint8_t(pwfx->wBitsPerSample),
                              uint8_t(pwfx->wBitsPerSample >> 8), uint8_t(pwfx->cbSize), uint8_t(pwfx->cbSize >> 8)};
    std::memcpy(device->fmtChunk.data(), head, 18);
    // Copies the extra bytes that follow the structure, which the caller must have supplied for
    // ADPCM. For PCM the size stays 18 and cbSize is not used as a length.
    if (device->fmtChunk.size() > 18)
        std::memcpy(device->fmtChunk.data() + 18, raw + sizeof(WAVEFORMATEX), device->fmtChunk.size() - 18);
    device->mapped = pwfx->wFormatTag != 1;
    device->pcm.sampleRate = int(pwfx->nSamplesPerSec);
    device->pcm.channels = pwfx->nChannels;
    device->pcm.bitsPerSample = device->mapped ? 16 : pwfx->wBitsPerSample;
    if (fdwOpen & CALLBACK_WINDOW)
        device->callback = reinterpret_cast<HWND>(dwCallback);
    // The stream gets a raw pointer to the device, so the PCM format must be set before this. If
    // no stream starts, the unique_ptr frees the device and *phwo is left untouched.
    device->stream = platform::StartAudioStream(device->pcm, device.get(), nullptr);
    if (!device->stream)
        return MMSYSERR_NODRIVER;
    *phwo = device.release();
    OpenDevices().insert(*phwo);
    return MMSYSERR_NOERROR;
}

UINT waveOutClose(HWAVEOUT hwo)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    // Buffers still queued keep the device open; the caller lets them finish or calls waveOutReset
    // first.
    if (!hwo->queue.empty())
        return WAVERR_STILLPLAYING;
    OpenDevices().erase(hwo);
    // The stream goes before the device it reads from.
    hwo->stream.reset();
    delete hwo;
    return MMSYSERR_NOERROR;
}

UINT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    if (!pwh || !pwh->lpData)
        return MMSYSERR_INVALPARAM;
    pwh->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

UINT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    if (!pwh)
        return MMSYSERR_INVALPARAM;
    // The queue still points at this header, so it must not be released yet.
    if (pwh->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

UINT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    if (!pwh || !pwh->lpData)
        return MMSYSERR_INVALPARAM;
    if (!(pwh->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    Queued q;
    q.header = pwh;
    // The full length, even if a torn block is dropped below, so that the position ends on the
    // number of bytes the caller wrote.
    q.sourceBytes = pwh->dwBufferLength;
    if (hwo->mapped) {
        // Whole blocks only; a torn last block is dropped.
        const size_t blocks = pwh->dwBufferLength / hwo->format.nBlockAlign;
        if (!DecodeAdpcm(hwo->fmtChunk, reinterpret_cast<const uint8_t*>(pwh->lpData),
                         blocks * hwo->format.nBlockAlign, q.converted))
            return MMSYSERR_ERROR;
        q.size = q.converted.size();
        if (q.size == 0)
            q.converted.push_back(0); // marks the buffer as converted
    } else {
        // Rounds down to whole blocks: 10 bytes in blocks of 4 give 8. The samples are not copied,
        // so lpData must stay valid until the buffer is done.
        q.size = pwh->dwBufferLength - pwh->dwBufferLength % size_t(hwo->pcm.BlockAlign());
    }
    // Flags change only after decoding has succeeded; a failed write leaves the header as it was.
    pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    hwo->queue.push_back(std::move(q));
    return MMSYSERR_NOERROR;
}

UINT waveOutPause(HWAVEOUT hwo)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    hwo->stream->Pause();
    return MMSYSERR_NOERROR;
}

UINT waveOutRestart(HWAVEOUT hwo)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    hwo->stream->Resume();
    return MMSYSERR_NOERROR;
}

UINT waveOutReset(HWAVEOUT hwo)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    // The headers are reached through the queue, so they are marked before it is cleared.
    for (Queued& q : hwo->queue)
        q.header->dwFlags = (q.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    hwo->queue.clear();
    hwo->sourcePlayed = 0;
    return MMSYSERR_NOERROR;
}

UINT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    if (!pmmt || cbmmt < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    pmmt->wType = TIME_BYTES;
    // Completed buffers plus the share of the front one: 4096 + 512 = 4608. The sum is a DWORD and
    // wraps at 4 GiB.
    pmmt->u.cb = hwo->sourcePlayed + hwo->PartialSourceBytes();
    return MMSYSERR_NOERROR;
}

UINT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    if (!pdwVolume)
        return MMSYSERR_INVALPARAM;
    *pdwVolume = hwo->volume;
    return MMSYSERR_NOERROR;
}

UINT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume)
{
    if (!Valid(hwo))
        return MMSYSERR_INVALHANDLE;
    hwo->volume = dwVolume;
    // Each 16-bit half becomes a factor from 0.0 to 1.0, the low word first: 0xFFFF0000 gives 0.0
    // and 1.0.
    hwo->stream->SetVolume((dwVolume & 0xFFFF) / 65535.0, (dwVolume >> 16) / 65535.0);
    return MMSYSERR_NOERROR;
}
