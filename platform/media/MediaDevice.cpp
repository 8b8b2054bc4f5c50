/*
 * Opens a medium by name and plays it as wave sound, MIDI music or film behind one set of
 * commands. Open reads the bytes through a ByteReader and loads the device for the named kind, or
 * for the kind its extension tells. The public commands keep the mode, end point, pending seek and
 * window to notify, and hand the work to the Do methods. The audio stream pulls sound through
 * ReadPcm, while films run in the engine's player and report by events. A film may still be
 * loading when Open returns; commands then only record the wish, which Settled carries out.
 */
#include "platform/media/MediaDevice.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Path.h"
#include "platform/gdi/Dib.h"
#include "platform/media/AudioOut.h"
#include "platform/media/MediaEngineInternal.h"
#include "platform/media/Mmio.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Where a medium's bytes come from: a disk file or an I/O procedure.

class ByteReader : public media::ByteSource {
public:
    // The name whose extension tells the kind, and the URL for the decoders'
    // type hints.
    std::string name;
    // SetFilmSource decides by this: with a path the player opens the file itself, without one the
    // bytes are first copied into memory.
    std::string diskPath; // empty for an I/O procedure
};

// Takes ownership of an open FILE, which must not be null, and closes it on destruction.
class DiskReader : public ByteReader {
public:
    explicit DiskReader(FILE* file) : m_file(file)
    {
        std::fseek(m_file, 0, SEEK_END);
        // The size is measured once, so bytes appended later are not seen. If ftell fails the size
        // is -1, and Read then refuses every offset.
        m_size = std::ftell(m_file);
    }
    ~DiskReader() override { std::fclose(m_file); }
    int64_t Size() const override { return m_size; }
    // Returns the bytes read, which may be fewer than asked near the end. An offset equal to the
    // size is allowed and reads 0 bytes; one outside the file gives -1. A negative count is taken
    // as 0.
    int64_t Read(void* out, int64_t count, int64_t at) override
    {
        if (at < 0 || at > m_size || std::fseek(m_file, long(at), SEEK_SET) != 0)
            return -1;
        return int64_t(std::fread(out, 1, size_t(std::max<int64_t>(0, count)), m_file));
    }

private:
    FILE* m_file;
    int64_t m_size = 0;
};

class ProcedureByteReader : public ByteReader {
public:
    explicit ProcedureByteReader(std::unique_ptr<MmioReader> reader) : m_reader(std::move(reader)) {}
    int64_t Size() const override { return m_reader->Size(); }
    int64_t Read(void* out, int64_t count, int64_t at) override { return m_reader->Read(out, count, at); }

private:
    std::unique_ptr<MmioReader> m_reader;
};

// Returns null and sets error when the medium cannot be opened; on success error is left as it
// was, so the caller clears it first.
std::unique_ptr<ByteReader> OpenReader(const CString& name, DWORD& error)
{
    const std::string text = name.GetString();
    if (IsMmioName(text)) {
        std::unique_ptr<MmioReader> reader = OpenMmioReader(text);
        if (!reader) {
            error = MCIERR_FILE_NOT_FOUND;
            return nullptr;
        }
        auto result = std::make_unique<ProcedureByteReader>(std::move(reader));
        // The name keeps what follows the first '+', so "pack+film.avi" becomes "film.avi" and its
        // extension can be judged. Without a '+', find gives npos, npos + 1 wraps to 0 and the
        // whole text is kept.
        result->name = text.substr(text.find('+') + 1);
        return result;
    }
    const std::string path = NativePath(text);
    struct stat st{};
    // The regular file test comes before fopen because on Linux a directory can be opened for
    // reading and would fail only later, at the first read.
    FILE* file = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file) {
        error = MCIERR_FILE_NOT_FOUND;
        return nullptr;
    }
    auto result = std::make_unique<DiskReader>(file);
    result->name = path;
    result->diskPath = path;
    return result;
}

// Returns the extension with its dot, in upper case: "a/clip.tar.avi" gives ".AVI". A dot that
// belongs to a folder does not count, so "disc.1/track" gives an empty string.
std::string UpperExtension(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    // The cast to unsigned char below matters because toupper is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Ids count up from 1. The counter is atomic, so devices made on different threads still get
// different ids.
std::atomic<UINT> g_nextId{1};

// ---------------------------------------------------------------------------
// Sound devices: samples rendered on demand into the audio output.

class PcmDevice : public MediaDevice, public PcmSource {
public:
    ~PcmDevice() override { m_stream.reset(); }

    // Bytes are turned into milliseconds: 264600 bytes of 44.1 kHz 16-bit stereo, at 176400 bytes
    // a second, are 1500 ms.
    LONG GetLength() const override { return LONG(LengthBytes() * 1000 / BytesPerSecond()); }
    LONG GetPosition() const override { return LONG(PositionBytes() * 1000 / BytesPerSecond()); }
    void SetVolume(double dVolume) override
    {
        // Kept here as well as in the stream, because StartAt makes a new stream for each play and
        // has to give it the same volume.
        m_volume = dVolume;
        if (m_stream)
            m_stream->SetVolume(dVolume, dVolume);
    }

    bool AtEnd() const override { return m_sourceEnded; }
    // Called by the audio stream for its next samples. Returning 0 alone does not mean the end;
    // the stream learns that from AtEnd, which reads m_sourceEnded.
    size_t ReadPcm(uint8_t* out, size_t max) override
    {
        if (m_sourceEnded)
            return 0;
        // A play that ends before the end of the medium stops its samples
        // there.
        const uint64_t at = m_base + m_rendered;
        const uint64_t end = EndBytes();
        if (at >= end) {
            m_sourceEnded = true;
            return 0;
        }
        const uint64_t block = uint64_t(std::max(1, m_format.BlockAlign()));
        // The request is cut to whole blocks before the end point, but to no less than one block.
        // With blocks of 4 bytes and 10 bytes left, at most 8 are rendered.
        max = size_t(std::min<uint64_t>(max, std::max<uint64_t>(block, (end - at) / block * block)));
        const size_t n = Render(out, max);
        m_rendered += n;
        // A source may give nothing for a moment without being finished, so the end is set only
        // when it also says it is exhausted.
        if (n == 0 && SourceExhausted())
            m_sourceEnded = true;
        return n;
    }

protected:
    // Set by the Load functions before the device is handed out; the position arithmetic and the
    // audio stream both depend on it.
    PcmFormat m_format;

    // At least 1, so that the conversions to milliseconds cannot divide by zero.
    uint64_t BytesPerSecond() const { return std::max<uint64_t>(1, uint64_t(m_format.sampleRate) * m_format.BlockAlign()); }
    virtual uint64_t LengthBytes() const = 0;
    // Renders from the render position on.
    virtual size_t Render(uint8_t* out, size_t max) = 0;
    virtual bool SourceExhausted() const = 0;
    // Moves the render position.
    virtual void Reposition(uint64_t bytes) = 0;

    // Where the play ends, in bytes.
    uint64_t EndBytes() const
    {
        // A negative end point means the play runs to the end of the medium.
        const LONG to = PlayEnd();
        if (to < 0)
            return LengthBytes();
        // Dividing and multiplying by the block size rounds down to a whole block, so left and
        // right samples stay paired. At 176400 bytes a second, 3 ms is 529 bytes, which becomes
        // 528 with blocks of 4.
        const uint64_t bytes = uint64_t(to) * BytesPerSecond() / 1000 / m_format.BlockAlign() * m_format.BlockAlign();
        return std::min(bytes, LengthBytes());
    }

    // Counts what the stream reports as played, not what was rendered, since samples are handed
    // over ahead of being heard. Without a stream the position is m_base.
    uint64_t PositionBytes() const
    {
        const uint64_t at = m_base + (m_stream ? m_stream->BytesPlayed() : 0);
        return std::min(at, LengthBytes());
    }

    DWORD DoPlay() override
    {
        uint64_t at = PositionBytes();
        // A medium standing at its end starts over; otherwise the play goes on from where it was
        // stopped or sought to.
        if (at >= LengthBytes())
            at = 0;
        StartAt(at);
        // StartAt leaves no stream when the audio output could not be started.
        return m_stream ? 0 : MCIERR_HARDWARE;
    }
    void DoPause() override
    {
        if (m_stream)
            m_stream->Pause();
    }
    void DoResume() override
    {
        if (m_stream)
            m_stream->Resume();
    }
    void DoStop() override
    {
        // The position must be taken before the stream goes, because it adds the stream's count of
        // played bytes.
        m_base = PositionBytes();
        m_stream.reset();
    }
    DWORD DoSeek(LONG lMs) override
    {
        // Rounded down to a whole block in the same way as the end point, so a later play starts
        // on a left sample.
        const uint64_t bytes = uint64_t(lMs) * BytesPerSecond() / 1000 / m_format.BlockAlign() * m_format.BlockAlign();
        if (bytes > LengthBytes())
            return MCIERR_OUTOFRANGE;
        // Dropping the stream leaves the device silent at the new place. The source itself is
        // moved only by the next StartAt, through Reposition.
        m_stream.reset();
        m_base = bytes;
        return 0;
    }

private:
    // Starts a fresh stream at a byte offset. The old stream is dropped first, and the source
    // position and counters are set before the new one starts, because it may ask for samples at
    // once.
    void StartAt(uint64_t at)
    {
        m_stream.reset();
        Reposition(at);
        m_base = at;
        m_rendered = 0;
        m_sourceEnded = false;
        m_stream = StartAudioStream(m_format, this, [this] {
            // Out of the stream's own call before the stream goes away.
            QTimer::singleShot(0, &m_context, [this] { OnStreamEnd(); });
        });
        if (m_stream)
            m_stream->SetVolume(m_volume, m_volume);
    }
    // Runs from the event loop after the stream has finished. A repeating sound starts again from
    // byte 0, not from where the play began; otherwise the position rests at the end point and the
    // caller's window is told.
    void OnStreamEnd()
    {
        if (m_bRepeat) {
            StartAt(0);
            return;
        }
        m_base = EndBytes();
        m_stream.reset();
        Ended();
    }

    std::unique_ptr<AudioStream> m_stream;
    QObject m_context;
    // The byte offset where the current stream began, or where the device rests when it has no
    // stream.
    uint64_t m_base = 0;
    // Bytes given to the stream since m_base; reset by StartAt.
    uint64_t m_rendered = 0;
    bool m_sourceEnded = false;
    double m_volume = 1.0;
};

class WaveDevice : public PcmDevice {
public:
    Type GetType() const override { return Type::WaveAudio; }

    // Decodes the whole file into 16-bit samples up front, so the reader is not needed once this
    // returns. Null with error set when the file cannot be decoded.
    static std::unique_ptr<WaveDevice> Load(media::MediaEngine& engine, ByteReader& reader, DWORD& error)
    {
        std::unique_ptr<media::SoundFile> file = engine.OpenSoundFile(reader);
        if (!file) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        auto device = std::unique_ptr<WaveDevice>(new WaveDevice);
        device->m_format.sampleRate = file->sampleRate;
        device->m_format.channels = file->channels;
        device->m_format.bitsPerSample = 16;
        // Limits the total to 2^31 samples over the channels together, which bounds the allocation
        // below. Dividing the limit instead of multiplying the frame count avoids an overflow.
        // Valid is tested first, before the channel count is used as a divisor.
        if (!device->m_format.Valid() || file->frames <= 0 || file->frames > (int64_t(1) << 31) / file->channels) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        device->m_samples.resize(size_t(file->frames) * size_t(file->channels));
        const int64_t got = file->ReadFrames(device->m_samples.data(), file->frames);
        if (got <= 0) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        // The decoder may deliver fewer frames than the header announced. Cutting the buffer to
        // what came makes the length match and leaves no silent tail.
        device->m_samples.resize(size_t(got) * size_t(file->channels));
        return device;
    }

    DWORD SaveAs(const CString& path) const override
    {
        // RIFF "WAVE" with one PCM format chunk and the samples, little-endian.
        const uint32_t dataBytes = uint32_t(m_samples.size() * 2);
        std::string bytes;
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes += char((v >> (8 * i)) & 0xFF);
        };
        auto put16 = [&](uint16_t v) {
            bytes += char(v & 0xFF);
            bytes += char(v >> 8);
        };
        bytes += "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format
        // chunk and 8 of the data chunk's header make 36. With 1000 samples there are 2000 data
        // bytes, the field is 2036 and the file 2044 bytes long.
        put32(36 + dataBytes);
        bytes += "WAVEfmt ";
        // The format chunk is 16 bytes long, and the 1 that follows marks plain PCM.
        put32(16);
        put16(1);
        put16(uint16_t(m_format.channels));
        put32(uint32_t(m_format.sampleRate));
        put32(uint32_t(m_format.sampleRate * m_format.BlockAlign()));
        put16(uint16_t(m_format.BlockAlign()));
        put16(16);
        bytes += "data";
        put32(dataBytes);
        for (short sample : m_samples)
            put16(uint16_t(sample));
        return WriteFileAtomically(NativePath(path.str()), bytes) ? 0 : MCIERR_FILE_NOT_SAVED;
    }

protected:
    uint64_t LengthBytes() const override { return m_samples.size() * 2; }
    size_t Render(uint8_t* out, size_t max) override
    {
        // The position is held to the length before subtracting, since the unsigned difference
        // would otherwise wrap round to a huge count. At the end this gives 0.
        const size_t n = std::min<size_t>(max, LengthBytes() - std::min<uint64_t>(m_pos, LengthBytes()));
        std::memcpy(out, reinterpret_cast<const uint8_t*>(m_samples.data()) + m_pos, n);
        m_pos += n;
        return n;
    }
    bool SourceExhausted() const override { return m_pos >= LengthBytes(); }
    void Reposition(uint64_t bytes) override { m_pos = std::min<uint64_t>(bytes, LengthBytes()); }

private:
    std::vector<short> m_samples;
    uint64_t m_pos = 0;
};

// MIDI through the engine's synthesizer and a General MIDI sound font,
// rendered at 44.1 kHz stereo.
const char* SoundFontPath()
{
    static const char* const kFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                         "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"};
    // The first font present wins, so the order of the list is the order of preference. Null when
    // none is installed, which makes MIDI unavailable.
    for (const char* path : kFonts) {
        struct stat st{};
        if (::stat(path, &st) == 0)
            return path;
    }
    return nullptr;
}

class MidiDevice : public PcmDevice {
public:
    Type GetType() const override { return Type::Sequencer; }

    // Reads the file whole and gives it to the synthesizer. Damaged music gives
    // MCIERR_INVALID_FILE, while a missing font or synthesizer gives MCIERR_CANNOT_LOAD_DRIVER.
    static std::unique_ptr<MidiDevice> Load(media::MediaEngine& engine, ByteReader& reader, DWORD& error)
    {
        const int64_t size = reader.Size();
        // The buffer is sized before the size is checked, so it is clamped to 0 to 16 MiB here; a
        // negative or huge size then cannot reach the allocation.
        std::vector<char> bytes(size_t(std::clamp<int64_t>(size, 0, 16 << 20)));
        // A MIDI header chunk alone takes 14 bytes, so anything shorter is refused. The size tests
        // come first and guard the read and the comparison.
        if (size < 14 || size > (16 << 20) || reader.Read(bytes.data(), size, 0) != size ||
            std::memcmp(bytes.data(), "MThd", 4) != 0) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        const char* font = SoundFontPath();
        if (!font) {
            error = MCIERR_CANNOT_LOAD_DRIVER;
            return nullptr;
        }
        media::MidiError midiError = media::MidiError::None;
        std::unique_ptr<media::MidiSynth> synth = engine.OpenMidi(bytes, font, midiError);
        if (!synth) {
            error = midiError == media::MidiError::NoSynth ? MCIERR_CANNOT_LOAD_DRIVER : MCIERR_INVALID_FILE;
            return nullptr;
        }
        auto device = std::unique_ptr<MidiDevice>(new MidiDevice);
        device->m_synth = std::move(synth);
        device->m_format.sampleRate = 44100;
        device->m_format.channels = 2;
        device->m_format.bitsPerSample = 16;
        return device;
    }

    DWORD GetTempo() const override { return DWORD(m_synth->TempoBpm()); }
    // Accepts 1 to 1000 beats a minute. It works through the Do methods instead of Stop and Play,
    // so the mode stays and the window waiting for the end of the play is not told of an abort.
    DWORD SetTempo(DWORD dwBpm) override
    {
        if (dwBpm == 0 || dwBpm > 1000)
            return MCIERR_OUTOFRANGE;
        // The same place in the music at the new pace.
        const DWORD mode = GetMode();
        // The old tempo and position are read before the change, as both are needed to find the
        // same bar afterwards.
        const int64_t before = std::max(1, m_synth->TempoBpm());
        const int64_t position = GetPosition();
        if (mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE)
            DoStop();
        m_synth->SetTempoBpm(int(dwBpm));
        // The time shrinks as the tempo grows: 60000 ms at 120 beats a minute becomes 30000 ms at
        // 240. The length is asked for after the change, so the limit is the new one.
        DoSeek(LONG(std::min<int64_t>(position * before / int64_t(dwBpm), GetLength())));
        if (mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE)
            DoPlay();
        // A paused piece needs both steps: DoPlay builds a stream at the new place and DoPause
        // then holds it.
        if (mode == MCI_MODE_PAUSE)
            DoPause();
        return 0;
    }

protected:
    // Milliseconds become whole frames first and then 4 bytes each: 1500 ms are 66150 frames or
    // 264600 bytes. Reposition goes the other way.
    uint64_t LengthBytes() const override { return uint64_t(m_synth->LengthMs()) * 44100 / 1000 * 4; }
    size_t Render(uint8_t* out, size_t max) override { return m_synth->Render(out, max); }
    bool SourceExhausted() const override { return m_synth->Done(); }
    void Reposition(uint64_t bytes) override { m_synth->Reposition(int64_t(bytes / 4) * 1000 / 44100); }

private:
    std::unique_ptr<media::MidiSynth> m_synth;
};

// ---------------------------------------------------------------------------
// Films through the engine's player.

// A course member handed to the decoders as a file of their own.
//
// The backend's bridge for a QIODevice source cannot be used for members:
// it runs the decoder's seeks as queued calls on this thread while reads
// already queued before a seek still run after it, so bytes from the old
// place reach the demuxer as if they followed the seek. A film whose index
// sits at its end (every seek back to the pictures) then shows a picture
// from elsewhere, or none, more often the busier the machine. An anonymous
// memory file has no such bridge: the decoders read it by offset on their
// own thread. Nothing is written to disk and nothing outlives the device.
class MemberFile {
public:
    MemberFile() = default;
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;
    ~MemberFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copies the reader's bytes; false when they cannot be read.
    bool Fill(ByteReader& reader)
    {
        // Called once for each object, as it creates the descriptor anew. The system call is made
        // directly, with the close-on-exec flag given as a number, so no library wrapper is
        // needed.
        m_fd = int(::syscall(SYS_memfd_create, "course-member", 1u /* MFD_CLOEXEC */));
        if (m_fd < 0)
            return false;
        std::vector<char> chunk(64 * 1024);
        const int64_t size = reader.Size();
        for (int64_t at = 0; at < size;) {
            const int64_t got = reader.Read(chunk.data(), std::min<int64_t>(int64_t(chunk.size()), size - at), at);
            // A read of 0 bytes before the announced size counts as a failure too; otherwise the
            // loop would not advance.
            if (got <= 0)
                return false;
            // write may take only part of the chunk, so the rest is offered again until the whole
            // chunk is stored.
            for (int64_t done = 0; done < got;) {
                const ssize_t put = ::write(m_fd, chunk.data() + done, size_t(got - done));
                if (put <= 0)
                    return false;
                done += put;
            }
            at += got;
        }
        return true;
    }
    // Overwrites bytes of the copy; false when they cannot be written.
    bool Patch(int64_t at, const void* bytes, size_t count)
    {
        // pwrite leaves the file's own offset alone and overwrites in place, so the copy keeps its
        // length.
        return m_fd >= 0 && ::pwrite(m_fd, bytes, count, off_t(at)) == ssize_t(count);
    }
    // The address names the descriptor, so it works only in this process and only while this
    // object lives. Opening it gives the decoder its own offset, starting at 0.
    QUrl Url() const { return QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_fd)); }

private:
    int m_fd = -1;
};

// A film's source: the disk file itself, or a course member in memory.
bool SetFilmSource(ByteReader& reader, std::unique_ptr<MemberFile>& member, QUrl& url)
{
    // The member object is left null for a disk file. For a copy, the caller has to keep it alive
    // as long as the address is in use.
    if (!reader.diskPath.empty()) {
        url = QUrl::fromLocalFile(QString::fromStdString(reader.diskPath));
        return true;
    }
    member = std::make_unique<MemberFile>();
    if (!member->Fill(reader))
        return false;
    url = member->Url();
    return true;
}

// An AVI film of uncompressed pictures of 8 bits a pixel with a palette,
// stored top row first (a negative height in its picture header). The
// backend's demuxer hands such pictures on without their palette, so that
// they showed black; stored bottom row first, the same pictures come with
// it. The offset of the height in the file, -1 for any other file.
int64_t TopDownPaletteFilmHeightAt(media::ByteSource& bytes)
{
    auto le32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    uint8_t head[12];
    if (bytes.Read(head, 12, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "AVI ", 4) != 0)
        return -1;
    // The size field leaves out the first 8 bytes. The real file size caps it, so a truncated file
    // is not searched past its end.
    const int64_t end = std::min<int64_t>(bytes.Size(), 8 + int64_t(le32(head + 4)));
    // The chunks from start to end: the header list and each stream's list
    // are entered; a stream's header says whether it is the film, its
    // format chunk holds the picture header.
    std::function<int64_t(int64_t, int64_t, int)> walk = [&](int64_t at, int64_t stop, int depth) -> int64_t {
        bool film = false;
        // Each list is given up after 4096 chunks, which bounds the work on a damaged file.
        for (int chunks = 0; at + 8 <= stop && chunks < 4096; ++chunks) {
            uint8_t chunk[8];
            if (bytes.Read(chunk, 8, at) != 8)
                return -1;
            // Held in 64 bits, so that adding a size near 4 GB to the offset cannot wrap round.
            const int64_t size = le32(chunk + 4);
            const int64_t body = at + 8;
            // RIFF chunks are padded to an even length: a body of 5 bytes takes 6, so the next
            // header lies 14 bytes after this one's start.
            const int64_t next = body + size + (size & 1);
            uint8_t data[40];
            // Depth 0 is the file and depth 1 the header list, so a stream's list is the deepest
            // one entered. Other lists, such as the one holding the pictures, are stepped over by
            // their size.
            if (std::memcmp(chunk, "LIST", 4) == 0 && size >= 4 && depth < 2 && bytes.Read(data, 4, body) == 4 &&
                (std::memcmp(data, "hdrl", 4) == 0 || std::memcmp(data, "strl", 4) == 0)) {
                const int64_t found = walk(body + 4, std::min(next, stop), depth + 1);
                if (found >= 0)
                    return found;
            } else if (std::memcmp(chunk, "strh", 4) == 0 && size >= 4 && bytes.Read(data, 4, body) == 4) {
                // The flag belongs to one call of walk, so a stream header affects only the format
                // chunk that follows it in the same list.
                film = std::memcmp(data, "vids", 4) == 0;
            } else if (std::memcmp(chunk, "strf", 4) == 0 && film && size >= 40 && bytes.Read(data, 40, body) == 40) {
                // In the picture header the height is at byte 8, the bits a pixel at 14 and the
                // compression at 16. The height is signed, and below zero when the top row comes
                // first.
                const int32_t height = int32_t(le32(data + 8));
                const int bits = data[14] | data[15] << 8;
                const uint32_t compression = le32(data + 16);
                const bool uncompressed = compression == 0 || std::memcmp(data + 16, "DIB ", 4) == 0 ||
                                          std::memcmp(data + 16, "RGB ", 4) == 0 ||
                                          std::memcmp(data + 16, "RAW ", 4) == 0;
                if (height < 0 && bits == 8 && uncompressed)
                    return body + 8;
            }
            at = next;
        }
        return -1;
    };
    // The search starts after the 12 bytes of the RIFF header.
    return walk(12, end, 0);
}

class VideoDevice : public MediaDevice {
public:
    Type GetType() const override { return Type::DigitalVideo; }

    // With wait false the device is returned while the film is still loading, and the outcome
    // follows through Settled. The reader is released on return, since the player reads the disk
    // file or the copy in memory.
    static std::unique_ptr<VideoDevice> Load(media::MediaEngine& engine, std::unique_ptr<ByteReader> reader,
                                             DWORD& error, bool wait = true)
    {
        auto device = std::unique_ptr<VideoDevice>(new VideoDevice);
        VideoDevice* d = device.get();
        QUrl url;
        // A film with a palette stored top row first goes to the backend as
        // a copy that says it is stored bottom row first, and its pictures
        // are turned back.
        const int64_t heightAt = TopDownPaletteFilmHeightAt(*reader);
        const bool upsideDown = heightAt >= 0;
        if (upsideDown) {
            d->m_member = std::make_unique<MemberFile>();
            uint8_t height[4];
            bool copied = reader->Read(height, 4, heightAt) == 4 && d->m_member->Fill(*reader);
            // The height is negated: a stored -240 (bytes 10 FF FF FF) is written back as 240 (F0
            // 00 00 00), low byte first.
            const uint32_t rows = uint32_t(-int32_t(uint32_t(height[0]) | uint32_t(height[1]) << 8 |
                                                    uint32_t(height[2]) << 16 | uint32_t(height[3]) << 24));
            const uint8_t flipped[4] = {uint8_t(rows), uint8_t(rows >> 8), uint8_t(rows >> 16), uint8_t(rows >> 24)};
            copied = copied && d->m_member->Patch(heightAt, flipped, 4);
            if (!copied) {
                error = MCIERR_INVALID_FILE;
                return nullptr;
            }
            url = d->m_member->Url();
        } else if (!SetFilmSource(*reader, d->m_member, url)) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        // The handlers hold a plain pointer to the device, which is sound because the device owns
        // the film that calls them.
        media::FilmEvents events;
        events.frameArrived = [d] { d->FrameArrived(); };
        events.endOfMedia = [d] { d->OnEndOfMedia(); };
        events.ready = [d] { d->Settled(0); };
        events.failed = [d] { d->OnFilmFailed(); };
        // Set before the film is opened, so that Settled finds no play or pause asked for and
        // leaves the device stopped.
        d->m_mode = MCI_MODE_NOT_READY;
        d->m_film = engine.OpenFilm(url, AudioDeviceAvailable(), upsideDown, std::move(events));
        if (!d->m_film || (wait && !d->m_film->WaitUntilSettled())) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        return device;
    }

    bool IsLoading() const override { return !m_film->Ready() && !m_film->Failed(); }

    LONG GetLength() const override { return LONG(m_film->LengthMs()); }
    // At the end the full length is reported, whatever the player says, until a play or seek
    // clears m_atEnd.
    LONG GetPosition() const override { return m_atEnd ? GetLength() : LONG(m_film->PositionMs()); }
    double GetFrameRate() const override { return m_film->HasVideo() ? m_film->FrameRate() : 0; }
    bool HasSound() const { return m_film->HasSound(); }
    SIZE GetSourceSize() const override
    {
        // The decoded picture's size is preferred; the size described by the file serves until the
        // first picture has arrived.
        const QImage& frame = m_film->Frame();
        if (!frame.isNull())
            return SIZE{frame.width(), frame.height()};
        const QSize size = m_film->DescribedSize();
        return SIZE{size.width(), size.height()};
    }
    // Stretches the current picture over the rectangle. False when there is no picture yet, so the
    // caller can paint something else.
    bool DrawFrame(HDC hdc, const RECT& rc) const override
    {
        const QImage& frame = m_film->Frame();
        if (frame.isNull() || !hdc)
            return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = frame.width();
        // The negative height tells GDI that the top row comes first, as QImage stores it. The
        // pixels are passed as they are, so the frame has to hold 32 bits a pixel.
        info.bmiHeader.biHeight = -frame.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        return StretchDIBits(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, 0, frame.width(),
                             frame.height(), frame.constBits(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
    }
    // The coordinates are those of the film's own picture, not of the rectangle it is drawn into.
    bool FramePixel(int x, int y, COLORREF& colour) const override
    {
        const QImage& frame = m_film->Frame();
        if (frame.isNull() || x < 0 || y < 0 || x >= frame.width() || y >= frame.height())
            return false;
        const QRgb p = frame.pixel(x, y);
        colour = RGB(qRed(p), qGreen(p), qBlue(p));
        return true;
    }
    void SetVolume(double dVolume) override { m_film->SetVolume(dVolume); }
    bool HasSoundTrack() const override { return m_film->HasSound(); }

protected:
    DWORD DoPlay() override
    {
        if (m_film->Failed())
            return MCIERR_HARDWARE;
        // A film standing at its end is rewound, since playing on from there would show nothing.
        if (m_atEnd || m_film->AtEndOfMedia())
            m_film->SetPosition(0);
        m_atEnd = false;
        m_film->Play(m_bRepeat);
        WatchEnd();
        // The player can fail while starting, so its state is asked a second time.
        return m_film->Failed() ? MCIERR_HARDWARE : 0;
    }
    void DoPause() override { m_film->Pause(); }
    void DoResume() override
    {
        m_film->Resume();
        WatchEnd();
    }
    void DoStop() override
    {
        // The watch is stopped before the film, so it cannot report an end for a play that was
        // stopped.
        m_endWatch.stop();
        if (m_film->Playing())
            m_film->Pause();
    }
    DWORD DoSeek(LONG lMs) override
    {
        if (lMs < 0 || lMs > GetLength())
            return MCIERR_OUTOFRANGE;
        m_atEnd = false;
        m_film->PauseAt(lMs);
        return 0;
    }
    LONG StepLength() const override
    {
        const double rate = m_film->FrameRate();
        // One picture's time rounded to the nearest millisecond: 24 pictures a second give 42 ms.
        // An unknown rate counts as 25, which gives 40 ms.
        return LONG(1000.0 / (rate > 0 ? rate : 25.0) + 0.5);
    }

private:
    void OnFilmFailed()
    {
        m_endWatch.stop();
        // A film that was ready stops with a stream error of its own data
        // (a damaged body) or ends short of its length.
        if (m_film->Ready())
            FailedLater(MCIERR_INVALID_FILE);
        else
            Settled(MCIERR_INVALID_FILE);
    }
    void OnEndOfMedia()
    {
        // An end reported outside a play, for instance after a stop, does not change the state or
        // notify anyone.
        if (m_mode == MCI_MODE_PLAY) {
            m_endWatch.stop();
            m_atEnd = true;
            Ended();
        }
    }
    // A play that ends before the end of the film is watched on a short
    // timer: the film holds still at the end point.
    void WatchEnd()
    {
        if (PlayEnd() < 0 || PlayEnd() >= GetLength()) {
            m_endWatch.stop();
            return;
        }
        // The handler is connected once only. WatchEnd runs on every play and resume, and a
        // further connection each time would run the check several times a tick.
        if (!m_endWatchReady) {
            m_endWatchReady = true;
            m_endWatch.setInterval(10);
            QObject::connect(&m_endWatch, &QTimer::timeout, &m_endWatch, [this] {
                // The timer fires from the event loop, so by the first tick the command that
                // started it has already set the mode to play.
                if (m_mode != MCI_MODE_PLAY) {
                    m_endWatch.stop();
                    return;
                }
                if (PlayEnd() >= 0 && GetPosition() >= PlayEnd()) {
                    m_endWatch.stop();
                    // The check runs every 10 ms and may come a little late, so the film is put
                    // back on the exact end point before the end is reported.
                    m_film->PauseAt(PlayEnd());
                    Ended();
                }
            });
        }
        m_endWatch.start();
    }

    QTimer m_endWatch;
    bool m_endWatchReady = false;
    std::unique_ptr<MemberFile> m_member; // a course member's bytes
    // Declared after m_member and so destroyed before it: the film may still be reading through
    // the descriptor that the member closes.
    std::unique_ptr<media::Film> m_film;
    bool m_atEnd = false;
};

// A device opened by its type alone: it has no file, so nothing to play.
class TypeOnlyDevice : public MediaDevice {
public:
    explicit TypeOnlyDevice(Type type) : m_type(type) {}
    Type GetType() const override { return m_type; }
    LONG GetLength() const override { return 0; }
    LONG GetPosition() const override { return 0; }
    bool HasMedium() const override { return false; }
    bool HasPictures() const override { return m_type == Type::DigitalVideo; }
    DWORD GetTempo() const override { return m_type == Type::Sequencer ? 120 : 0; }

protected:
    // This makes Play leave the device stopped and send a failure to the window that asked to be
    // notified.
    DWORD DoPlay() override { return MCIERR_UNSUPPORTED_FUNCTION; }
    void DoPause() override {}
    void DoResume() override {}
    void DoStop() override {}
    // With a length of 0 the start is the only place there is.
    DWORD DoSeek(LONG lMs) override { return lMs == 0 ? 0 : MCIERR_OUTOFRANGE; }

private:
    Type m_type;
};

} // namespace

// ---------------------------------------------------------------------------

MediaDevice::MediaDevice() : m_id(g_nextId++) {}

MediaDevice::~MediaDevice() = default;

const std::vector<const char*>& FilmExtensions()
{
    // Written in upper case with the dot, because they are compared with the result of
    // UpperExtension.
    static const std::vector<const char*> extensions = {".AVI", ".MPG", ".MPEG", ".MOV", ".QT",  ".MP4",
                                                        ".M4V", ".MKV", ".WEBM", ".TS",  ".VOB"};
    return extensions;
}

// Stricter than TypeOfName: a name with an unknown extension is not a film here, while TypeOfName
// still hands it to the film player.
bool IsFilmName(const CString& name)
{
    std::string text = name.GetString();
    if (IsMmioName(text))
        text = text.substr(text.find('+') + 1);
    const std::string ext = UpperExtension(text);
    for (const char* film : FilmExtensions())
        if (ext == film)
            return true;
    return false;
}

MediaDevice::Type MediaDevice::TypeOfName(const CString& name)
{
    std::string text = name.GetString();
    if (IsMmioName(text))
        text = text.substr(text.find('+') + 1);
    const std::string ext = UpperExtension(text);
    if (ext == ".MID" || ext == ".MIDI" || ext == ".RMI" || ext == ".KAR")
        return Type::Sequencer;
    if (ext == ".WAV" || ext == ".AIF" || ext == ".AIFF" || ext == ".AU" || ext == ".SND" || ext == ".FLAC" ||
        ext == ".OGG" || ext == ".VOC")
        return Type::WaveAudio;
    return Type::DigitalVideo;
}

// Returns null with error set on failure. bWait matters for films only, as sounds are fully loaded
// before this returns.
std::unique_ptr<MediaDevice> MediaDevice::Open(const CString& name, Type type, DWORD& error, bool bWait)
{
    error = 0;
    if (!QCoreApplication::instance()) {
        error = MCIERR_CANNOT_LOAD_DRIVER;
        return nullptr;
    }
    std::unique_ptr<ByteReader> reader = OpenReader(name, error);
    if (!reader)
        return nullptr;
    // The kind is judged by the reader's name, which for an I/O procedure is the part after the
    // '+'. A type given by the caller overrides the extension.
    if (type == Type::Auto)
        type = TypeOfName(CString(reader->name.c_str()));
    media::MediaEngine* engine = media::LoadMediaEngine();
    if (!engine) {
        error = MCIERR_CANNOT_LOAD_DRIVER;
        return nullptr;
    }
    std::unique_ptr<MediaDevice> device;
    switch (type) {
    case Type::Sequencer:
        device = MidiDevice::Load(*engine, *reader, error);
        break;
    case Type::WaveAudio:
        device = WaveDevice::Load(*engine, *reader, error);
        break;
    default:
        device = VideoDevice::Load(*engine, std::move(reader), error, bWait);
        break;
    }
    if (device)
        device->m_strName = name;
    return device;
}

std::unique_ptr<MediaDevice> MediaDevice::OpenType(Type type, DWORD& error)
{
    error = 0;
    if (type == Type::Auto) {
        error = MCIERR_INVALID_DEVICE_NAME;
        return nullptr;
    }
    // The device's driver is the engine (and for music its sound font).
    if (!QCoreApplication::instance() || !media::LoadMediaEngine() ||
        (type == Type::Sequencer && !SoundFontPath())) {
        error = MCIERR_CANNOT_LOAD_DRIVER;
        return nullptr;
    }
    return std::make_unique<TypeOnlyDevice>(type);
}

// Plays up to lToMs, or to the end when that is negative. hNotify gets one message about how this
// play ended; a window still waiting from an earlier play is told that it was superseded.
DWORD MediaDevice::Play(BOOL bRepeat, HWND hNotify, LONG lToMs)
{
    if (IsLoading()) {
        // Plays once it is ready.
        if (m_hNotify)
            Notify(MCI_NOTIFY_SUPERSEDED);
        m_hNotify = hNotify;
        // The length is not known yet, so the end point is stored unchecked; Settled drops it if
        // it lies past the end.
        m_lPlayTo = lToMs < 0 ? -1 : lToMs;
        SetRepeat(bRepeat != FALSE);
        m_mode = MCI_MODE_PLAY;
        return 0;
    }
    // Tested before anything is changed, so a refused command leaves a running play and its
    // waiting window as they were.
    if (lToMs > GetLength())
        return MCIERR_OUTOFRANGE;
    if (m_hNotify)
        Notify(MCI_NOTIFY_SUPERSEDED);
    m_hNotify = hNotify;
    m_lPlayTo = lToMs < 0 ? -1 : lToMs;
    SetRepeat(bRepeat != FALSE);
    // A paused medium goes on from its place, now with the new end point, repeat setting and
    // window.
    if (m_mode == MCI_MODE_PAUSE) {
        DoResume();
        m_mode = MCI_MODE_PLAY;
        return 0;
    }
    const DWORD error = DoPlay();
    m_mode = error ? MCI_MODE_STOP : MCI_MODE_PLAY;
    if (error && m_hNotify)
        Notify(MCI_NOTIFY_FAILURE);
    return error;
}

DWORD MediaDevice::Pause()
{
    if (m_mode == MCI_MODE_PLAY) {
        // While loading there is nothing to pause yet; the mode alone records the wish, and
        // Settled reads it.
        if (!IsLoading())
            DoPause();
        m_mode = MCI_MODE_PAUSE;
    }
    return 0;
}

DWORD MediaDevice::Resume()
{
    if (m_mode == MCI_MODE_PAUSE) {
        if (!IsLoading())
            DoResume();
        m_mode = MCI_MODE_PLAY;
    }
    return 0;
}

DWORD MediaDevice::Stop()
{
    if (IsLoading()) {
        // Takes back a play or pause asked for during loading, so the film will settle as stopped.
        m_mode = MCI_MODE_NOT_READY;
        if (m_hNotify)
            Notify(MCI_NOTIFY_ABORTED);
        return 0;
    }
    if (m_mode == MCI_MODE_PLAY || m_mode == MCI_MODE_PAUSE)
        DoStop();
    m_mode = MCI_MODE_STOP;
    if (m_hNotify)
        Notify(MCI_NOTIFY_ABORTED);
    return 0;
}

DWORD MediaDevice::Seek(LONG lMs)
{
    if (IsLoading()) {
        if (lMs < 0)
            return MCIERR_OUTOFRANGE;
        // Kept until the film is ready. The upper limit cannot be tested yet, so Settled holds the
        // value to the length.
        m_lSeekPending = lMs;
        m_mode = MCI_MODE_NOT_READY;
        if (m_hNotify)
            Notify(MCI_NOTIFY_ABORTED);
        return 0;
    }
    if (lMs < 0 || lMs > GetLength())
        return MCIERR_OUTOFRANGE;
    // The play is stopped before the position moves, because DoStop records the place the sound
    // had reached and would overwrite the new one.
    if (m_mode == MCI_MODE_PLAY || m_mode == MCI_MODE_PAUSE)
        DoStop();
    m_mode = MCI_MODE_STOP;
    if (m_hNotify)
        Notify(MCI_NOTIFY_ABORTED);
    return DoSeek(lMs);
}

DWORD MediaDevice::Step(LONG n)
{
    // A negative n steps back. At 1000 ms with pictures of 40 ms, n = 3 seeks to 1120 ms. The
    // result is held within the medium, so stepping past an end stops there. Going through Seek, a
    // step also ends a running play.
    const LONG target = std::clamp<LONG>(GetPosition() + n * StepLength(), 0, GetLength());
    return Seek(target);
}

void MediaDevice::Ended()
{
    // With repeat set the mode stays and the window keeps waiting.
    if (m_bRepeat)
        return;
    m_mode = MCI_MODE_STOP;
    Notify(MCI_NOTIFY_SUCCESSFUL);
}

// Called when loading has finished, with 0 or an error. A failed film stays in the not ready mode,
// and both the notify window and the frame window are told.
void MediaDevice::Settled(DWORD error)
{
    if (error) {
        m_mode = MCI_MODE_NOT_READY;
        if (m_hNotify)
            Notify(MCI_NOTIFY_FAILURE);
        PostStatus(error);
        return;
    }
    // Remembered first, because the mode holds the command given during loading and is overwritten
    // on the next line.
    const DWORD asked = m_mode;
    m_mode = MCI_MODE_STOP;
    // The seek goes before the play, so that playback starts at the place asked for.
    if (m_lSeekPending > 0)
        DoSeek(std::min<LONG>(m_lSeekPending, GetLength()));
    m_lSeekPending = -1;
    // An end point past the film's length is dropped and the play runs to the end.
    if (m_lPlayTo > GetLength())
        m_lPlayTo = -1;
    if (asked == MCI_MODE_PLAY) {
        const DWORD played = DoPlay();
        m_mode = played ? MCI_MODE_STOP : MCI_MODE_PLAY;
        if (played) {
            if (m_hNotify)
                Notify(MCI_NOTIFY_FAILURE);
            PostStatus(played);
            return;
        }
    } else if (asked == MCI_MODE_PAUSE) {
        m_mode = MCI_MODE_PAUSE; // paused at its first picture
    }
    PostStatus(0);
}

// For a film that was ready and broke off later: unlike a failure during loading, this leaves the
// device stopped.
void MediaDevice::FailedLater(DWORD error)
{
    m_mode = MCI_MODE_STOP;
    if (m_hNotify)
        Notify(MCI_NOTIFY_FAILURE);
    PostStatus(error);
}

void MediaDevice::PostStatus(DWORD error)
{
    // The frame window may have been destroyed since it was set, so it is tested first. The
    // message carries the error and the device's id.
    if (m_hFrameWnd && ::IsWindow(m_hFrameWnd))
        ::PostMessage(m_hFrameWnd, MM_MEDIA_STATUS, WPARAM(error), LPARAM(m_id));
}

void MediaDevice::FrameArrived()
{
    // Only asks for a repaint; the picture is drawn when the window handles it. FALSE keeps the
    // background from being erased, which would flicker at every picture.
    if (m_hFrameWnd && ::IsWindow(m_hFrameWnd))
        ::InvalidateRect(m_hFrameWnd, nullptr, FALSE);
}

void MediaDevice::Notify(WPARAM code)
{
    HWND target = m_hNotify;
    // Cleared as the message is sent, so each play is reported once. The message is posted, so the
    // window handles it after the current command has returned.
    m_hNotify = nullptr;
    if (target)
        ::PostMessage(target, MM_MCINOTIFY, code, LPARAM(m_id));
}

CString MediaDevice::ErrorText(DWORD dwError)
{
    switch (dwError) {
    case 0:
        return "The specified command was carried out.";
    case MCIERR_INVALID_DEVICE_ID:
        return "Invalid device ID. Use the ID given to the device when the device was opened.";
    case MCIERR_HARDWARE:
        return "The specified device is not ready for use.";
    case MCIERR_CANNOT_LOAD_DRIVER:
        return "The specified device driver could not be loaded.";
    case MCIERR_UNSUPPORTED_FUNCTION:
        return "The device cannot carry out the specified command.";
    case MCIERR_FILE_NOT_FOUND:
        return "Cannot find the specified file. Make sure the path and filename are correct.";
    case MCIERR_DEVICE_NOT_READY:
        return "The device is not ready.";
    case MCIERR_OUTOFRANGE:
        return "The specified parameter is out of range for the specified command.";
    case MCIERR_INVALID_FILE:
        return "The specified file cannot be played on the specified device. The file may be damaged, or not in "
               "a format the device can play.";
    default:
        return "Unknown Error";
    }
}

// Decodes a film's sound into samples and returns false when there is none to decode. The samples
// are cleared first, so an early failure leaves them empty.
bool DecodeSoundTrack(const CString& name, int& sampleRate, int& channels, std::vector<uint8_t>& samples)
{
    samples.clear();
    DWORD error = 0;
    std::unique_ptr<ByteReader> reader = OpenReader(name, error);
    if (!reader || !QCoreApplication::instance())
        return false;
    if (MediaDevice::TypeOfName(CString(reader->name.c_str())) == MediaDevice::Type::WaveAudio) {
        return false; // wave files play through the wave player itself
    }
    media::MediaEngine* engine = media::LoadMediaEngine();
    if (!engine)
        return false;
    // Only a film that has a sound track goes to the decoder.
    std::unique_ptr<VideoDevice> probe;
    {
        DWORD probeError = 0;
        // The probe takes ownership of its reader, so the name is opened a second time and the
        // first reader is kept for the decoding below.
        std::unique_ptr<ByteReader> again = OpenReader(name, probeError);
        if (!again)
            return false;
        probe = VideoDevice::Load(*engine, std::move(again), probeError);
    }
    if (!probe || !probe->HasSound())
        return false;
    // Releases the probe's player, and any copy in memory, before the source is prepared again.
    probe.reset();
    // Has to live until the decoder returns, because the address may point to its descriptor.
    std::unique_ptr<MemberFile> member;
    QUrl url;
    if (!SetFilmSource(*reader, member, url))
        return false;
    return engine->DecodeSoundTrack(url, sampleRate, channels, samples);
}

} // namespace platform
