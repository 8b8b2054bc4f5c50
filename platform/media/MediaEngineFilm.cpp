// Films through FFmpeg's libraries (see FilmDecoderInternal.h): libavformat
// reads the file, libavcodec decodes its pictures and sound, libswscale
// turns the pictures into images and libswresample the sound into 16-bit
// samples for Qt's audio output.
//
// A thread of the film's own opens it, decodes its first picture and finds
// its length, then serves what the application's thread asks: the picture
// due at a place (a seek by time stamp to the key picture at or before it,
// then pictures decoded forward up to the last one due, as ffmpeg itself
// seeks; where no time stamp leads to such a key picture, as in an MPEG
// stream with one key picture, from a key picture met before, found by its
// place in the file, or from the file's first byte), or a play from a place, for which it decodes ahead into a short
// queue of pictures and sound. The application's thread shows each picture
// when its time comes by a clock started with the play, and hands the
// sound to the audio output as it goes. Times count from the first
// picture's time stamp, wherever the file's stamps start.
#include "platform/media/FilmDecoderInternal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::media {

namespace {

constexpr int64_t kSecond = 1000000; // microseconds
// Pictures decoded ahead while playing, and the most held when the sound
// needs the demuxer to read on.
constexpr size_t kPicturesAhead = 6;
constexpr size_t kMostPicturesAhead = 30;
// Beyond that many, pictures are queued while the sound needs the demuxer
// to read on up to this many bytes (a program stream may store its
// pictures seconds ahead of their sound).
constexpr int64_t kMostPictureBytesAhead = int64_t(160) << 20;
// Sound decoded ahead, and the most.
constexpr int64_t kSoundAheadUs = kSecond / 2;
constexpr int64_t kMostSoundAheadUs = 4 * kSecond;
// How far before the end the length is looked for in the file's packets.
constexpr int64_t kEndScanUs = 3 * kSecond;
// How far past the place of a seek the file is read for a picture at or
// before it (a demuxer that landed after the only key picture finds none),
// at the least and in pictures.
constexpr int64_t kSeekReadPastUs = 2 * kSecond;
constexpr int64_t kSeekReadPastPictures = 16;
// The most key pictures remembered by their place in the file.
constexpr size_t kMostKeysKnown = 1 << 16;
// The most sound packets a seek keeps for the play after it.
constexpr size_t kMostSoundKept = 4096;
// How often the shown picture and the sound are brought up to the clock.
constexpr int kTickMs = 5;
// A play that ends this much, and half the film, short of its length has
// lost the rest of a damaged body.
constexpr int64_t kShortEndUs = kSecond / 2;
// How far the pictures may be from the sound heard before they are put in
// step with it.
constexpr int64_t kOutOfStepUs = kSecond / 8;

struct Picture {
    QImage image;
    int64_t us = 0; // from the first picture's start
};

// The film as its thread found it.
struct Description {
    bool video = false;
    bool sound = false;
    double rate = 25.0;
    QSize size;
    int64_t lengthUs = 0;
    int sampleRate = 0;
    int channels = 0; // of the samples handed over (1 or 2)
};

// The picture's kind for the converter: the full-range kinds of the JPEG
// decoders are the plain kinds with their range told apart (full is set).
AVPixelFormat ConverterFormat(const AVFrame* frame, bool& full)
{
    full = frame->color_range == AVCOL_RANGE_JPEG;
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
        full = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        full = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        full = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        full = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        full = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return AVPixelFormat(frame->format);
    }
}

// The file's streams and decoders; used on the film's thread only.
class Decoder {
public:
    explicit Decoder(const std::atomic<bool>& quit) : m_quit(quit) {}
    ~Decoder()
    {
        av_frame_free(&m_frame);
        av_frame_free(&m_kept);
        av_frame_free(&m_held);
        av_packet_free(&m_packet);
        DropKeptSound();
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_sound);
        swr_free(&m_resampler);
        sws_freeContext(m_scaler);
        avformat_close_input(&m_format);
    }

    // Opens the file, decodes its first picture and finds its length.
    bool Open(const std::string& path, bool withSound, bool upsideDown, Picture& first)
    {
        m_upsideDown = upsideDown;
        m_frame = av_frame_alloc();
        m_kept = av_frame_alloc();
        m_held = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_format = avformat_alloc_context();
        if (!m_frame || !m_kept || !m_held || !m_packet || !m_format)
            return false;
        m_format->interrupt_callback.callback = [](void* quit) -> int {
            return static_cast<const std::atomic<bool>*>(quit)->load() ? 1 : 0;
        };
        m_format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&m_quit);
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) {
            m_format = nullptr; // freed by the failed open
            return false;
        }
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_videoIndex >= 0 && (m_format->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoIndex = -1;
        m_soundIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        description.sound = m_soundIndex >= 0;
        if (m_videoIndex >= 0) {
            FindCodedSize();
            // A film whose pictures cannot be decoded cannot be shown.
            m_video = OpenDecoder(m_videoIndex);
            if (!m_video)
                return false;
            AVStream* stream = m_format->streams[m_videoIndex];
            const AVRational rate = av_guess_frame_rate(m_format, stream, nullptr);
            if (rate.num > 0 && rate.den > 0 && av_q2d(rate) > 0 && av_q2d(rate) < 1000)
                description.rate = av_q2d(rate);
            m_frameUs = int64_t(kSecond / description.rate + 0.5);
            description.video = true;
            description.size = QSize(stream->codecpar->width, stream->codecpar->height);
        } else if (m_soundIndex < 0) {
            return false;
        }
        if (description.sound && withSound) {
            m_sound = OpenDecoder(m_soundIndex);
            if (m_sound && !OpenResampler()) {
                avcodec_free_context(&m_sound);
            }
        }
        if (description.video) {
            // The first picture: its time stamp is the film's start.
            if (!DecodeForward(INT64_MAX, first))
                return false;
            m_firstUs = m_keptUs;
            first.us = 0;
            m_started = true;
            description.lengthUs = std::max(m_frameUs, LastPictureEndUs() - m_firstUs);
        } else {
            const int64_t start = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
            m_firstUs = start;
            m_started = true;
            description.lengthUs = m_format->duration != AV_NOPTS_VALUE ? m_format->duration : 0;
        }
        return true;
    }

    // The picture due at us from the first picture's start (the last one
    // whose time is not after it; the last picture past the film's end).
    // Leaves the decoders there, for a play from the place.
    bool Seek(int64_t us, Picture& shown)
    {
        const int64_t target = m_firstUs + std::max<int64_t>(0, us);
        if (!description.video) {
            SeekDemuxer(target);
            m_soundAt = us;
            return false;
        }
        // A seek by time stamp lands on a key picture at or before the
        // place, as a rule; a demuxer that lands after it (a program
        // stream's, which estimates where a time lies in the file) is sent
        // further back each time, while that is still after the nearest
        // key picture known before the place (the first, at least).
        const auto known = KnownKeyAtOrBefore(target);
        const int64_t knownUs = known ? known->first : m_firstUs;
        for (int64_t back = 0; target - back > knownUs; back = back > 0 ? back * 2 : kSecond) {
            SeekDemuxer(target - back);
            bool late = false;
            if (DecodeForward(target, shown, &late))
                return Shown(shown, us);
            if (m_quit)
                return false;
        }
        // From that key picture, found by its place in the file where
        // time stamps cannot find it; then from the file's first byte (a
        // film whose only key picture lies where no time stamp leads).
        if (known) {
            SeekToKey(known->first, known->second);
            bool late = false;
            if (DecodeForward(target, shown, &late))
                return Shown(shown, us);
            if (m_quit)
                return false;
        }
        SeekToStart(true);
        if (DecodeForward(target, shown))
            return Shown(shown, us);
        if (m_quit)
            return false;
        SeekToStart(false);
        if (DecodeForward(target, shown))
            return Shown(shown, us);
        return false;
    }

    enum class Got { Picture, Sound, End };
    // The next picture or piece of sound, decoded forward from where the
    // decoders are; End once the film has no more.
    Got Next(Picture& picture, std::vector<char>& sound)
    {
        if (m_heldValid) {
            m_heldValid = false;
            picture.us = FrameUs(m_held);
            picture.image = Image(m_held);
            av_frame_unref(m_held);
            return Got::Picture;
        }
        for (;;) {
            if (m_video && avcodec_receive_frame(m_video, m_frame) == 0) {
                NoteKey(m_frame);
                picture.us = FrameUs(m_frame);
                picture.image = Image(m_frame);
                av_frame_unref(m_frame);
                if (!picture.image.isNull())
                    return Got::Picture;
                continue;
            }
            if (m_sound && avcodec_receive_frame(m_sound, m_frame) == 0) {
                const bool any = Samples(m_frame, sound);
                av_frame_unref(m_frame);
                if (any)
                    return Got::Sound;
                continue;
            }
            // The sound the seek read, before what is read on.
            if (m_sound && !m_seekSound.empty()) {
                if (avcodec_send_packet(m_sound, m_seekSound.front()) != AVERROR(EAGAIN)) {
                    av_packet_free(&m_seekSound.front());
                    m_seekSound.pop_front();
                }
                continue;
            }
            if (m_drained)
                return Got::End;
            if (!ReadPacket(true)) {
                // The end of the file (or of what could be read of it): what
                // the decoders hold comes out.
                m_drained = true;
                if (m_video)
                    avcodec_send_packet(m_video, nullptr);
                if (m_sound)
                    avcodec_send_packet(m_sound, nullptr);
            }
        }
    }

    int64_t FirstUs() const { return m_firstUs; }
    // The file was found damaged on the way (a packet that cannot be read
    // whole, or the rest of the file).
    bool Damaged() const { return m_damaged; }
    Description description;

private:
    bool Shown(Picture& shown, int64_t us)
    {
        shown.us = m_keptUs - m_firstUs;
        m_soundAt = us;
        return true;
    }

    AVCodecContext* OpenDecoder(int index)
    {
        AVStream* stream = m_format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            return nullptr;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context)
            return nullptr;
        if (avcodec_parameters_to_context(context, stream->codecpar) < 0) {
            avcodec_free_context(&context);
            return nullptr;
        }
        context->pkt_timebase = stream->time_base;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            context->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
            context->thread_type = FF_THREAD_SLICE | FF_THREAD_FRAME;
        }
        if (avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            return nullptr;
        }
        return context;
    }

    bool OpenResampler()
    {
        const int channels = std::min(2, m_sound->ch_layout.nb_channels);
        if (channels <= 0 || m_sound->sample_rate <= 0)
            return false;
        AVChannelLayout out;
        av_channel_layout_default(&out, channels);
        AVChannelLayout in;
        if (av_channel_layout_copy(&in, &m_sound->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, m_sound->ch_layout.nb_channels);
        const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_sound->sample_rate, &in,
                                             m_sound->sample_fmt, m_sound->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(m_resampler) < 0)
            return false;
        description.sampleRate = m_sound->sample_rate;
        description.channels = channels;
        return true;
    }

    // MPEG-1 and MPEG-2 pictures take their size from the sequence header
    // alone: one that claims more than the stream's slices code (4095 x
    // 4095 for a 352 x 288 film) would have every picture decoded,
    // converted and queued at the size claimed. The size the pictures have
    // is found in the first picture, and the headers are then read as
    // telling that size: its slices, decoded once where the claimed size
    // puts them, each start at the row and column they name and follow one
    // another without a gap, which the true width alone explains.
    void FindCodedSize()
    {
        AVCodecParameters* par = m_format->streams[m_videoIndex]->codecpar;
        if ((par->codec_id != AV_CODEC_ID_MPEG1VIDEO && par->codec_id != AV_CODEC_ID_MPEG2VIDEO) || par->width <= 0 ||
            par->height <= 0 || par->width > 4095 || par->height > 4095)
            return;
        // The first picture with its sequence header (the demuxers hand
        // these streams over a whole picture a packet).
        std::vector<uint8_t> first;
        for (int packets = 0; first.empty() && packets < 256 && !m_quit; ++packets) {
            if (av_read_frame(m_format, m_packet) < 0)
                break;
            if (m_packet->stream_index == m_videoIndex && m_packet->size > 0) {
                const MpegScan scan = ScanMpeg(m_packet->data, m_packet->size);
                if (scan.sequence && scan.intra && scan.frame && scan.lastRow > 0)
                    first.assign(m_packet->data, m_packet->data + m_packet->size);
            }
            av_packet_unref(m_packet);
        }
        SeekToStart(true);
        if (first.empty())
            return;
        const MpegScan scan = ScanMpeg(first.data(), int(first.size()));
        const int mbWide = (par->width + 15) / 16, mbHigh = (par->height + 15) / 16;
        // Decoded no taller than its slices can reach where the claimed
        // width holds them, and read as slices without the row extension
        // of MPEG-2 pictures taller than 2800 (a truly tall film's slices
        // then tell no one size, and it is left as it is).
        const int rows = std::min(mbHigh, 2 * scan.lastRow + 2);
        int wide = 0, high = 0;
        if (!CodedArea(first, par->width, std::min(par->height, rows * 16), wide, high) || (wide >= mbWide && high >= mbHigh) ||
            wide > mbWide || high > mbHigh)
            return;
        m_codedWidth = std::min(par->width, wide * 16);
        m_codedHeight = std::min(par->height, high * 16);
        par->width = m_codedWidth;
        par->height = m_codedHeight;
    }

    struct MpegScan {
        bool sequence = false; // a sequence header
        bool frame = true;     // a frame picture, not a field
        bool intra = false;    // an intra-coded picture
        int lastRow = 0;       // the last slice's row, from 1
    };
    static MpegScan ScanMpeg(const uint8_t* data, int size)
    {
        MpegScan scan;
        for (int i = 0; i + 4 < size; ++i) {
            if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
                continue;
            const uint8_t code = data[i + 3];
            if (code == 0xB3)
                scan.sequence = true;
            else if (code == 0x00 && i + 5 < size)
                scan.intra = ((data[i + 5] >> 3) & 7) == 1; // the picture's coding type
            else if (code >= 0x01 && code <= 0xAF)
                scan.lastRow = std::max<int>(scan.lastRow, code);
            else if (code == 0xB5 && i + 6 < size && (data[i + 4] >> 4) == 8)
                scan.frame = (data[i + 6] & 3) == 3; // the picture coding extension's structure
            i += 3;
        }
        return scan;
    }
    // Sequence headers (and the size bits of MPEG-2's sequence extension)
    // read as telling width x height.
    static void TellSize(uint8_t* data, int size, int width, int height)
    {
        for (int i = 0; i + 6 < size; ++i) {
            if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
                continue;
            if (data[i + 3] == 0xB3) {
                data[i + 4] = uint8_t(width >> 4);
                data[i + 5] = uint8_t(((width & 15) << 4) | (height >> 8));
                data[i + 6] = uint8_t(height & 0xFF);
            } else if (data[i + 3] == 0xB5 && (data[i + 4] >> 4) == 1) {
                data[i + 5] &= 0xFE;
                data[i + 6] &= 0x1F;
            }
            i += 3;
        }
    }
    static bool TellsSize(const uint8_t* data, int size)
    {
        for (int i = 0; i + 6 < size; ++i)
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] == 0xB3 || data[i + 3] == 0xB5))
                return true;
        return false;
    }
    // The width and height in macroblocks of the intra picture's slices:
    // decoded once at width x height into a picture cleared to zero (a
    // colour no coded macroblock has), without concealment of what is
    // missing. False where they do not tell one size.
    bool CodedArea(const std::vector<uint8_t>& picture, int width, int height, int& wide, int& high)
    {
        const AVCodecParameters* par = m_format->streams[m_videoIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool found = false;
        if (context && packet && frame && avcodec_parameters_to_context(context, par) >= 0) {
            context->thread_count = 1;
            context->error_concealment = 0;
            context->get_buffer2 = [](AVCodecContext* c, AVFrame* f, int flags) {
                const int made = avcodec_default_get_buffer2(c, f, flags);
                for (int i = 0; made >= 0 && i < AV_NUM_DATA_POINTERS && f->buf[i]; ++i)
                    std::memset(f->buf[i]->data, 0, f->buf[i]->size);
                return made;
            };
            if (avcodec_open2(context, codec, nullptr) >= 0 && av_new_packet(packet, int(picture.size())) >= 0) {
                std::memcpy(packet->data, picture.data(), picture.size());
                TellSize(packet->data, packet->size, width, height);
                avcodec_send_packet(context, packet);
                avcodec_send_packet(context, nullptr);
                if (avcodec_receive_frame(context, frame) == 0)
                    found = SlicesSize(frame, wide, high);
            }
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        return found;
    }
    // The runs of coded macroblocks, in the order the picture's rows hold
    // them: each run starts where a slice starts (its row and column), and
    // a run that follows one on an earlier row follows it without a gap at
    // the true width: row * wide + column + length = next row * wide +
    // next column. Every pair must tell the same width, and the
    // macroblocks fill wide x high whole.
    static bool SlicesSize(const AVFrame* frame, int& wide, int& high)
    {
        const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        if (!format || frame->width <= 0 || frame->height <= 0)
            return false;
        const int mbWide = (frame->width + 15) / 16, mbHigh = (frame->height + 15) / 16;
        auto coded = [&](int mx, int my) {
            for (int plane = 0; plane < 3 && frame->data[plane]; ++plane) {
                const int sx = plane ? format->log2_chroma_w : 0, sy = plane ? format->log2_chroma_h : 0;
                const int w = AV_CEIL_RSHIFT(frame->width, sx), h = AV_CEIL_RSHIFT(frame->height, sy);
                for (int y = (my * 16) >> sy; y < std::min(h, ((my + 1) * 16) >> sy); ++y) {
                    const uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
                    for (int x = (mx * 16) >> sx; x < std::min(w, ((mx + 1) * 16) >> sx); ++x)
                        if (row[x] != 0)
                            return true;
                }
            }
            return false;
        };
        struct Run {
            int row, column, length;
        };
        std::vector<Run> runs;
        int64_t total = 0;
        for (int my = 0; my < mbHigh; ++my)
            for (int mx = 0; mx < mbWide; ++mx) {
                if (!coded(mx, my))
                    continue;
                if (!runs.empty() && runs.back().row == my && runs.back().column + runs.back().length == mx)
                    ++runs.back().length;
                else
                    runs.push_back({my, mx, 1});
                ++total;
            }
        if (runs.size() < 2 || runs.front().row != 0 || runs.front().column != 0)
            return false;
        int found = 0;
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
            const Run& a = runs[i];
            const Run& b = runs[i + 1];
            if (b.row <= a.row)
                return false;
            const int gap = a.column + a.length - b.column;
            if (gap <= 0 || gap % (b.row - a.row) != 0)
                return false;
            const int width = gap / (b.row - a.row);
            if (found && width != found)
                return false;
            found = width;
        }
        if (found <= 0 || total % found != 0)
            return false;
        wide = found;
        high = int(total / found);
        return true;
    }

    // The next packet of a stream that is decoded, handed to its decoder;
    // false at the end of the file or on an error that ends the reading.
    // withSound: sound packets go to their decoder (else they are passed
    // over, as while a seek looks for its picture).
    bool ReadPacket(bool withSound)
    {
        for (;;) {
            if (m_quit)
                return false;
            if (!m_packetWaiting) {
                const int read = av_read_frame(m_format, m_packet);
                if (read == AVERROR(EAGAIN))
                    continue;
                if (read < 0) {
                    // Not the end: the rest of the file cannot be read.
                    if (read != AVERROR_EOF && !m_quit)
                        m_damaged = true;
                    return false;
                }
                if (m_packet->flags & AV_PKT_FLAG_CORRUPT)
                    m_damaged = true;
                if (m_packet->stream_index == m_videoIndex)
                    ReadWhileSeeking(m_packet);
            }
            m_packetWaiting = false;
            AVCodecContext* decoder = nullptr;
            if (m_packet->stream_index == m_videoIndex)
                decoder = m_video;
            else if (m_packet->stream_index == m_soundIndex && withSound)
                decoder = m_sound;
            if (decoder == m_video && m_codedWidth > 0 && TellsSize(m_packet->data, m_packet->size) &&
                av_packet_make_writable(m_packet) >= 0)
                TellSize(m_packet->data, m_packet->size, m_codedWidth, m_codedHeight);
            if (!decoder && m_packet->stream_index == m_soundIndex && m_sound)
                KeepSoundWhileSeeking(m_packet);
            if (decoder) {
                // A decoder that is full takes the packet once the caller
                // has taken what it decoded; a packet it refuses as damaged
                // is passed over.
                if (avcodec_send_packet(decoder, m_packet) == AVERROR(EAGAIN)) {
                    m_packetWaiting = true;
                    return true;
                }
                av_packet_unref(m_packet);
                return true;
            }
            av_packet_unref(m_packet);
        }
    }

    // The sound read while a seek decodes on to its picture: what ends
    // after the target is kept for the play that may follow (Samples cuts
    // what lies before the place), so that a play starts with its sound.
    // A packet without a time goes with the one before it.
    void KeepSoundWhileSeeking(const AVPacket* packet)
    {
        if (m_seekTarget == INT64_MAX || m_seekSound.size() >= kMostSoundKept)
            return;
        bool keep = !m_seekSound.empty();
        if (packet->pts != AV_NOPTS_VALUE) {
            // A packet that does not tell its length is taken as long.
            const AVRational base = m_format->streams[m_soundIndex]->time_base;
            const int64_t start = av_rescale_q(packet->pts, base, AVRational{1, AV_TIME_BASE});
            const int64_t length =
                packet->duration > 0 ? av_rescale_q(packet->duration, base, AVRational{1, AV_TIME_BASE}) : kSecond / 5;
            keep = start + length > m_seekTarget;
        }
        if (!keep)
            return;
        if (AVPacket* copy = av_packet_clone(packet))
            m_seekSound.push_back(copy);
    }
    void DropKeptSound()
    {
        for (AVPacket*& packet : m_seekSound)
            av_packet_free(&packet);
        m_seekSound.clear();
    }

    // The pictures of a seek (DecodeForward): the last one not after the
    // target is kept, the first after it held for the play that may follow.
    void TakeWhileSeeking(AVFrame* frame)
    {
        NoteKey(frame);
        const int64_t at = FrameAbsUs(frame);
        m_lastAbsUs = at;
        if (m_seekFirst && m_seekLate && at > m_seekTarget + m_frameUs / 4) {
            *m_seekLate = true;
        } else if (at <= m_seekTarget || !m_keptValid) {
            av_frame_unref(m_kept);
            av_frame_move_ref(m_kept, frame);
            m_keptValid = true;
            m_keptUs = at;
        } else if (!m_heldValid) {
            av_frame_move_ref(m_held, frame);
            m_heldValid = true;
        }
        av_frame_unref(frame);
        m_seekFirst = false;
    }

    // A picture packet read while a seek looks for its first picture: one
    // well past the target with nothing decoded yet means there is no key
    // picture between where the demuxer landed and the target (late).
    void ReadWhileSeeking(const AVPacket* packet)
    {
        if (!m_seekLate || !m_seekFirst)
            return;
        const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (ts == AV_NOPTS_VALUE)
            return;
        const int64_t at = av_rescale_q(ts, m_format->streams[m_videoIndex]->time_base, AVRational{1, AV_TIME_BASE});
        if (at > m_seekTarget + std::max(kSeekReadPastUs, kSeekReadPastPictures * m_frameUs))
            *m_seekLate = true;
    }

    // Key pictures met on the way are remembered with their place in the
    // file, for the seeks that time stamps cannot lead to them.
    void NoteKey(const AVFrame* frame)
    {
        const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (!frame->key_frame || ts == AV_NOPTS_VALUE || m_keys.size() >= kMostKeysKnown)
            return;
        const int64_t at = av_rescale_q(ts, m_format->streams[m_videoIndex]->time_base, AVRational{1, AV_TIME_BASE});
        m_keys[at] = frame->pkt_pos;
    }
    std::optional<std::pair<int64_t, int64_t>> KnownKeyAtOrBefore(int64_t at) const
    {
        auto after = m_keys.upper_bound(at);
        if (after == m_keys.begin())
            return std::nullopt;
        return *std::prev(after);
    }

    // Decodes forward to the last picture not after target (absolute, us),
    // into shown. late (when given) is set, and nothing shown, when the
    // first picture decoded is already after the target.
    bool DecodeForward(int64_t target, Picture& shown, bool* late = nullptr)
    {
        m_seekTarget = target;
        m_seekLate = late;
        m_seekFirst = true;
        m_keptValid = false;
        m_heldValid = false;
        av_frame_unref(m_kept);
        av_frame_unref(m_held);
        bool ended = false;
        while (!m_heldValid && !(late && *late)) {
            if (avcodec_receive_frame(m_video, m_frame) == 0) {
                TakeWhileSeeking(m_frame);
                continue;
            }
            if (ended)
                break;
            if (!ReadPacket(false)) {
                ended = true;
                m_drained = true;
                avcodec_send_packet(m_video, nullptr);
                if (m_quit)
                    return false;
            }
            // The first picture of the film ends the search when no later
            // one is asked for.
            if (target == INT64_MAX && m_keptValid)
                break;
        }
        m_seekLate = nullptr;
        if ((late && *late) || !m_keptValid)
            return false;
        shown.image = Image(m_kept);
        return !shown.image.isNull();
    }

    // The demuxer and decoders from the key picture at or before at.
    void SeekDemuxer(int64_t at)
    {
        const int index = description.video ? m_videoIndex : -1;
        const AVRational base = index >= 0 ? m_format->streams[index]->time_base : AVRational{1, AV_TIME_BASE};
        const int64_t ts = av_rescale_q(at, AVRational{1, AV_TIME_BASE}, base);
        if (av_seek_frame(m_format, index, ts, AVSEEK_FLAG_BACKWARD) < 0)
            SeekToStart(true);
        Flush();
    }
    // The demuxer and decoders at a key picture met before: by its place in
    // the file where the film's time stamps are only estimates of where a
    // time lies (an MPEG stream's), else by its time stamp.
    void SeekToKey(int64_t at, int64_t pos)
    {
        const int flags = m_format->iformat->flags;
        bool done = false;
        if (pos >= 0 && (flags & AVFMT_TS_DISCONT) && !(flags & AVFMT_NO_BYTE_SEEK))
            done = av_seek_frame(m_format, -1, pos, AVSEEK_FLAG_BYTE) >= 0;
        if (!done) {
            const int64_t ts = av_rescale_q(at, AVRational{1, AV_TIME_BASE}, m_format->streams[m_videoIndex]->time_base);
            done = av_seek_frame(m_format, m_videoIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0;
        }
        if (!done)
            SeekToStart(true);
        else
            Flush();
    }
    // The demuxer and decoders at the film's start: by its first time
    // stamp, else (or when asked) at its first byte.
    void SeekToStart(bool byBytes)
    {
        bool done = false;
        if (byBytes && (m_format->iformat->flags & AVFMT_NO_BYTE_SEEK))
            byBytes = false;
        if (!byBytes && m_videoIndex >= 0 && m_started) {
            AVStream* stream = m_format->streams[m_videoIndex];
            const int64_t ts = av_rescale_q(m_firstUs, AVRational{1, AV_TIME_BASE}, stream->time_base);
            done = av_seek_frame(m_format, m_videoIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0;
        }
        if (!done && av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE) < 0)
            avformat_seek_file(m_format, -1, INT64_MIN, INT64_MIN, INT64_MIN, 0);
        Flush();
    }
    void Flush()
    {
        if (m_video)
            avcodec_flush_buffers(m_video);
        if (m_sound)
            avcodec_flush_buffers(m_sound);
        if (m_resampler) {
            swr_close(m_resampler);
            swr_init(m_resampler);
        }
        m_drained = false;
        m_heldValid = false;
        if (m_packetWaiting) {
            av_packet_unref(m_packet);
            m_packetWaiting = false;
        }
        m_lastAbsUs = AV_NOPTS_VALUE;
        DropKeptSound();
    }

    // The end of the last picture by the file's packets (absolute, us): the
    // latest picture time stamp in its last seconds, and one picture on.
    int64_t LastPictureEndUs()
    {
        AVStream* stream = m_format->streams[m_videoIndex];
        int64_t end = AV_NOPTS_VALUE;
        if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0) {
            const int64_t start = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
            end = start + m_format->duration;
        }
        bool sought = false;
        if (end != AV_NOPTS_VALUE)
            sought = av_seek_frame(m_format, -1, std::max<int64_t>(0, end - kEndScanUs), AVSEEK_FLAG_BACKWARD) >= 0;
        if (!sought) {
            const int64_t size = m_format->pb ? avio_size(m_format->pb) : -1;
            sought = size > 0 && av_seek_frame(m_format, -1, std::max<int64_t>(0, size - 4 * 1024 * 1024),
                                               AVSEEK_FLAG_BYTE) >= 0;
        }
        int64_t latest = AV_NOPTS_VALUE;
        int64_t packetEnd = 0;
        for (int packets = 0; sought && !m_quit && packets < 200000; ++packets) {
            if (av_read_frame(m_format, m_packet) < 0)
                break;
            // Pictures without a time stamp of their own (a program
            // stream stamps only some) have their decoding time.
            for (const int64_t ts : {m_packet->pts, m_packet->dts})
                if (m_packet->stream_index == m_videoIndex && ts != AV_NOPTS_VALUE && ts > latest) {
                    latest = ts;
                    packetEnd = m_packet->duration;
                }
            av_packet_unref(m_packet);
        }
        SeekToStart(false);
        if (latest == AV_NOPTS_VALUE)
            return end != AV_NOPTS_VALUE ? end : m_firstUs + m_frameUs;
        const int64_t last = av_rescale_q(latest, stream->time_base, AVRational{1, AV_TIME_BASE});
        const int64_t duration =
            packetEnd > 0 ? av_rescale_q(packetEnd, stream->time_base, AVRational{1, AV_TIME_BASE}) : m_frameUs;
        return last + std::max<int64_t>(duration, m_frameUs / 2);
    }

    int64_t FrameAbsUs(const AVFrame* frame) const
    {
        const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (ts == AV_NOPTS_VALUE)
            return m_lastAbsUs != AV_NOPTS_VALUE ? m_lastAbsUs + m_frameUs : m_firstUs;
        return av_rescale_q(ts, m_format->streams[m_videoIndex]->time_base, AVRational{1, AV_TIME_BASE});
    }
    int64_t FrameUs(const AVFrame* frame)
    {
        const int64_t at = FrameAbsUs(frame);
        m_lastAbsUs = at;
        return at - m_firstUs;
    }

    QImage Image(const AVFrame* frame)
    {
        if (frame->width <= 0 || frame->height <= 0)
            return {};
        bool full = false;
        const AVPixelFormat format = ConverterFormat(frame, full);
        m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, format, frame->width, frame->height,
                                        AV_PIX_FMT_RGB32, SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return {};
        const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        sws_setColorspaceDetails(m_scaler, sws_getCoefficients(space), full ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        QImage image(frame->width, frame->height, QImage::Format_RGB32);
        if (image.isNull())
            return {};
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
            return {};
        return m_upsideDown ? image.mirrored(false, true) : image;
    }

    // The frame's samples as 16-bit samples placed at their time: silence
    // before them when they start later than the sound so far ends, cut
    // where they start before it (the first after a seek).
    bool Samples(const AVFrame* frame, std::vector<char>& out)
    {
        const int rate = description.sampleRate, channels = description.channels;
        std::vector<int16_t> samples(size_t(frame->nb_samples + 256) * size_t(channels));
        uint8_t* to[1] = {reinterpret_cast<uint8_t*>(samples.data())};
        const int count = swr_convert(m_resampler, to, frame->nb_samples + 256,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (count <= 0)
            return false;
        const int64_t ts = frame->best_effort_timestamp;
        int64_t at = m_soundAt;
        if (ts != AV_NOPTS_VALUE)
            at = av_rescale_q(ts, m_format->streams[m_soundIndex]->time_base, AVRational{1, AV_TIME_BASE}) - m_firstUs;
        int64_t skip = 0;
        const int frameBytes = 2 * channels;
        if (at > m_soundAt + kSecond / 50) {
            const int64_t gap = std::min<int64_t>(at - m_soundAt, 10 * kSecond) * rate / kSecond;
            out.insert(out.end(), size_t(gap * frameBytes), char(0));
            m_soundAt += gap * kSecond / rate;
        } else if (at < m_soundAt) {
            skip = std::min<int64_t>(count, (m_soundAt - at) * rate / kSecond);
        }
        if (skip >= count)
            return !out.empty();
        const char* bytes = reinterpret_cast<const char*>(samples.data());
        out.insert(out.end(), bytes + skip * frameBytes, bytes + int64_t(count) * frameBytes);
        m_soundAt += (count - skip) * kSecond / rate;
        return true;
    }

    const std::atomic<bool>& m_quit;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_sound = nullptr;
    SwrContext* m_resampler = nullptr;
    SwsContext* m_scaler = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_kept = nullptr; // while seeking: the last picture not after the target
    AVFrame* m_held = nullptr; // and the first after it
    AVPacket* m_packet = nullptr;
    int m_videoIndex = -1;
    int m_soundIndex = -1;
    bool m_upsideDown = false;
    bool m_started = false;   // the first picture's time is known
    bool m_drained = false;   // the end of the file was reached
    bool m_packetWaiting = false; // m_packet waits for its decoder to take it
    bool m_damaged = false;
    int64_t m_firstUs = 0;    // the first picture's time stamp (absolute, us)
    int64_t m_frameUs = 40000;
    int64_t m_lastAbsUs = AV_NOPTS_VALUE;
    int64_t m_soundAt = 0; // where the next samples go (us from the first picture)
    // The seek under way (DecodeForward).
    int64_t m_seekTarget = 0;
    bool* m_seekLate = nullptr;
    bool m_seekFirst = false;
    bool m_keptValid = false;
    bool m_heldValid = false;
    int64_t m_keptUs = 0;
    std::map<int64_t, int64_t> m_keys; // key pictures met: time (absolute, us) -> byte
    std::deque<AVPacket*> m_seekSound;  // sound read by the seek, for the play
    // The size an MPEG film's pictures have, where its headers claim more.
    int m_codedWidth = 0;
    int m_codedHeight = 0;
};

class DecodedFilm : public Film {
public:
    DecodedFilm(FilmEvents events, bool withSound, bool upsideDown)
        : m_events(std::move(events)), m_withSound(withSound), m_upsideDown(upsideDown)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(kTickMs);
        QObject::connect(&m_tick, &QTimer::timeout, &m_context, [this] { Tick(); });
    }
    ~DecodedFilm() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_sink)
            m_sink->stop();
    }

    void Load(const QUrl& url)
    {
        const std::string path = QFile::encodeName(url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString();
        m_thread = std::thread([this, path] { Run(path); });
    }

    bool Ready() const override { return m_ready && !m_failed; }
    bool WaitUntilSettled() override
    {
        if (!m_ready && !m_failed) {
            QEventLoop loop;
            m_settling = &loop;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            m_settling = nullptr;
        }
        return Ready();
    }
    int64_t LengthMs() const override { return m_description.lengthUs / 1000; }
    int64_t PositionMs() const override { return PositionUs() / 1000; }
    bool HasVideo() const override { return m_description.video; }
    bool HasSound() const override { return m_description.sound; }
    double FrameRate() const override { return m_description.rate; }
    const QImage& Frame() const override { return m_frame; }
    QSize DescribedSize() const override { return m_description.size; }
    void SetVolume(double volume) override
    {
        m_volume = volume;
        if (m_sink)
            m_sink->setVolume(volume);
    }
    bool Failed() const override { return m_failed; }
    bool AtEndOfMedia() const override { return m_atEnd; }
    bool Playing() const override { return m_playing; }
    void SetPosition(int64_t ms) override
    {
        if (m_playing)
            PlayFrom(Clamped(ms) * 1000);
        else
            PauseAt(ms);
    }
    void Play(bool loop) override
    {
        m_loop = loop;
        // From its end, or from its last picture (a click at the end of
        // its bar), a film plays from its start.
        const int64_t last = m_description.lengthUs - int64_t(kSecond / m_description.rate);
        const int64_t from = m_atEnd || m_positionUs >= last ? 0 : m_positionUs;
        PlayFrom(from);
    }
    void Pause() override
    {
        if (!m_playing)
            return;
        m_positionUs = PositionUs();
        m_playing = false;
        StopPlay();
        Ask(Request::Stop, m_positionUs);
    }
    void Resume() override
    {
        if (!m_playing)
            Play(m_loop);
    }
    void PauseAt(int64_t ms) override
    {
        m_playing = false;
        StopPlay();
        m_atEnd = false;
        m_positionUs = Clamped(ms) * 1000;
        if (m_ready && m_description.video)
            Ask(Request::Show, m_positionUs);
    }

private:
    enum class Request { None, Stop, Show, Play };

    int64_t Clamped(int64_t ms) const { return std::clamp<int64_t>(ms, 0, LengthMs()); }
    int64_t PositionUs() const
    {
        if (!m_playing || !m_clock.isValid())
            return m_positionUs;
        return std::clamp<int64_t>(m_playFromUs + m_clock.nsecsElapsed() / 1000 + m_clockShiftUs, 0,
                                   m_description.lengthUs);
    }

    // Asks the film's thread; what it was doing before is dropped.
    void Ask(Request request, int64_t us)
    {
        {
            std::lock_guard lock(m_mutex);
            m_request = request;
            m_requestUs = us;
            ++m_serial;
            m_pictures.clear();
            m_sound.clear();
            m_ended = false;
            m_damagedEnd = false;
            m_running = request == Request::Play;
            m_reachedUs = us;
        }
        m_wake.notify_all();
    }

    void PlayFrom(int64_t us)
    {
        if (m_failed)
            return;
        m_atEnd = false;
        m_playing = true;
        m_positionUs = us;
        m_playFromUs = us;
        m_clock.invalidate();
        StopPlay();
        if (!m_ready)
            return; // played once ready
        Ask(Request::Play, us);
        m_tick.start();
    }
    void StopPlay()
    {
        m_tick.stop();
        m_clock.invalidate();
        m_clockShiftUs = 0;
        m_soundWritten = 0;
        if (m_sink)
            m_sink->stop();
        m_sinkInput = nullptr;
    }

    // The sound's way out: Qt's default output, in the film's format.
    void StartSound()
    {
        if (!m_withSound || m_description.sampleRate <= 0 || m_events.sound)
            return;
        if (!m_sink) {
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            QAudioFormat format;
            format.setSampleRate(m_description.sampleRate);
            format.setChannelCount(m_description.channels);
            format.setSampleFormat(QAudioFormat::Int16);
            if (device.isNull() || !device.isFormatSupported(format)) {
                m_withSound = false;
                return;
            }
            m_sink = std::make_unique<QAudioSink>(device, format);
            m_sink->setVolume(m_volume);
        }
        m_sinkInput = m_sink->start();
    }

    // Brings the picture shown and the sound up to the clock.
    void Tick()
    {
        if (!m_playing)
            return;
        QImage shown;
        bool ended = false;
        bool damaged = false;
        int64_t reached = 0;
        {
            std::lock_guard lock(m_mutex);
            // The clock starts with the play's first picture (or its sound,
            // for a film without pictures), so that the time a seek takes
            // is not counted.
            if (!m_clock.isValid()) {
                const bool started = m_ended || (m_description.video ? !m_pictures.empty() : !m_sound.empty()) ||
                                     int64_t(m_sound.size()) >= SoundBytes(kMostSoundAheadUs / 2);
                if (!started)
                    return;
                m_clock.start();
                StartSound();
            }
            const int64_t now = PositionUs();
            // Pictures past the length found (a file that tells it short)
            // are shown as they come.
            const int64_t due = now >= m_description.lengthUs ? INT64_MAX : now;
            bool taken = false;
            while (!m_pictures.empty() && m_pictures.front().us <= due) {
                shown = std::move(m_pictures.front().image);
                m_pictures.pop_front();
                taken = true;
            }
            if (m_events.sound && m_withSound && m_description.sampleRate > 0) {
                // Handed on as the clock reaches it, a twentieth of a
                // second ahead.
                const int frameBytes = 2 * std::max(1, m_description.channels);
                const int64_t due = SoundBytes(std::max<int64_t>(0, now - m_playFromUs) + kSecond / 20) /
                                    frameBytes * frameBytes;
                const int64_t count = std::min<int64_t>(due - m_soundWritten, int64_t(m_sound.size()));
                if (count > 0) {
                    const std::vector<char> chunk(m_sound.begin(), m_sound.begin() + count);
                    m_sound.erase(m_sound.begin(), m_sound.begin() + count);
                    m_soundWritten += count;
                    m_events.sound(chunk.data(), size_t(count));
                    taken = true;
                }
            } else if (m_sinkInput && !m_sound.empty()) {
                const int frameBytes = 2 * std::max(1, m_description.channels);
                const qsizetype room = m_sink->bytesFree() / frameBytes * frameBytes;
                const qsizetype count = std::min<qsizetype>(room, qsizetype(m_sound.size()));
                if (count > 0) {
                    const std::vector<char> chunk(m_sound.begin(), m_sound.begin() + count);
                    const qint64 written = m_sinkInput->write(chunk.data(), count);
                    if (written > 0) {
                        m_sound.erase(m_sound.begin(), m_sound.begin() + written);
                        m_soundWritten += written;
                    }
                    taken = true;
                }
                KeepInStepWithTheSound(now);
            } else if (!m_sinkInput) {
                m_sound.clear();
            }
            ended = m_ended && m_pictures.empty() && (m_sound.empty() || !m_sinkInput);
            reached = m_reachedUs;
            damaged = m_damagedEnd;
            if (taken)
                m_wake.notify_all();
        }
        if (!shown.isNull()) {
            m_frame = std::move(shown);
            if (m_events.frameArrived)
                m_events.frameArrived();
        }
        if (!ended)
            return;
        // A play that met damaged data, or ran out long before the film's
        // length (the rest of a damaged body lost), cannot play the film.
        const int64_t length = m_description.lengthUs;
        if (damaged || (reached > m_playFromUs && reached * 2 < length && reached + kShortEndUs < length)) {
            StopPlay();
            m_playing = false;
            Fail();
            return;
        }
        if (PositionUs() < length)
            return;
        EndOfPlay();
    }
    // The pictures follow the sound: the clock is set by the sound heard
    // (what the output has taken from its buffer) when the two are more
    // than kOutOfStepUs apart, as after the output ran dry on a busy
    // machine.
    void KeepInStepWithTheSound(int64_t now)
    {
        const int64_t bytesPerSecond = SoundBytes(kSecond);
        const int64_t buffered = std::max<int64_t>(0, m_sink->bufferSize() - m_sink->bytesFree());
        const int64_t heard = m_soundWritten - buffered;
        if (bytesPerSecond <= 0 || heard < bytesPerSecond / 4 || m_sink->state() != QAudio::ActiveState)
            return;
        const int64_t soundAt = m_playFromUs + heard * kSecond / bytesPerSecond;
        if (std::abs(soundAt - now) > kOutOfStepUs && soundAt < m_description.lengthUs)
            m_clockShiftUs += soundAt - now;
    }

    void EndOfPlay()
    {
        StopPlay();
        if (m_loop) {
            PlayFrom(0);
            return;
        }
        m_playing = false;
        m_positionUs = m_description.lengthUs;
        m_atEnd = true;
        Ask(Request::Stop, m_positionUs);
        if (m_events.endOfMedia)
            m_events.endOfMedia();
    }

    int64_t SoundBytes(int64_t us) const
    {
        return us * m_description.sampleRate / kSecond * 2 * std::max(1, m_description.channels);
    }

    // The film's thread.
    void Run(const std::string& path)
    {
        Decoder decoder(m_quit);
        Picture first;
        if (!decoder.Open(path, m_withSound, m_upsideDown, first)) {
            Post([this] { Fail(); });
            return;
        }
        const Description description = decoder.description;
        {
            std::lock_guard lock(m_mutex);
            m_soundBytesAhead = description.sampleRate > 0
                                    ? kSoundAheadUs * description.sampleRate / kSecond * 2 * description.channels
                                    : 0;
            m_soundBytesMost = m_soundBytesAhead * (kMostSoundAheadUs / kSoundAheadUs);
        }
        Post([this, description, image = first.image] { Opened(description, image); });
        uint64_t served = 0;
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || m_serial != served || (m_running && !m_ended && WantsMore(description)); });
            if (m_quit)
                return;
            if (m_serial != served) {
                served = m_serial;
                const Request request = m_request;
                const int64_t us = m_requestUs;
                lock.unlock();
                if (request != Request::Show && request != Request::Play)
                    continue;
                Picture picture;
                const bool shown = decoder.Seek(us, picture);
                lock.lock();
                if (served != m_serial)
                    continue;
                if (request == Request::Show) {
                    if (shown)
                        Post([this, served, image = picture.image] { Shown(served, image); });
                } else if (shown) {
                    m_pictures.push_back(std::move(picture));
                }
                continue;
            }
            lock.unlock();
            Picture picture;
            std::vector<char> sound;
            const Decoder::Got got = decoder.Next(picture, sound);
            lock.lock();
            if (served != m_serial)
                continue;
            if (got == Decoder::Got::Picture) {
                m_reachedUs = std::max(m_reachedUs, picture.us + int64_t(kSecond / description.rate));
                m_pictures.push_back(std::move(picture));
            } else if (got == Decoder::Got::Sound) {
                m_sound.insert(m_sound.end(), sound.begin(), sound.end());
                if (!description.video)
                    m_reachedUs = std::max(m_reachedUs, m_requestUs + int64_t(m_sound.size()) * kSecond /
                                                                           std::max<int64_t>(1, SoundBytes(kSecond)));
            } else {
                m_ended = true;
                m_damagedEnd = decoder.Damaged();
            }
        }
    }
    // Under the lock, on the film's thread: the play needs more decoded.
    bool WantsMore(const Description& description) const
    {
        const bool soundWanted = description.sampleRate > 0;
        const int64_t sound = int64_t(m_sound.size());
        if (soundWanted && sound >= m_soundBytesMost)
            return false;
        if (!description.video)
            return soundWanted ? sound < m_soundBytesAhead : true;
        if (m_pictures.size() < kPicturesAhead)
            return true;
        if (!soundWanted || sound >= m_soundBytesAhead)
            return false;
        // The sound runs short: the demuxer reads on for it, and the
        // pictures it meets on the way (a file may hold them seconds ahead
        // of their sound) are queued, up to a bound in bytes.
        if (m_pictures.size() < kMostPicturesAhead)
            return true;
        int64_t bytes = 0;
        for (const Picture& picture : m_pictures)
            bytes += picture.image.sizeInBytes();
        return bytes < kMostPictureBytesAhead;
    }

    template <typename Function>
    void Post(Function function)
    {
        QMetaObject::invokeMethod(&m_context, std::move(function), Qt::QueuedConnection);
    }

    void Opened(const Description& description, const QImage& first)
    {
        m_description = description;
        m_frame = first;
        m_ready = true;
        if (m_settling)
            m_settling->quit();
        if (!m_frame.isNull() && m_events.frameArrived)
            m_events.frameArrived();
        if (m_events.ready)
            m_events.ready();
        // A play or a place asked while it loaded.
        if (m_playing)
            PlayFrom(m_positionUs);
        else if (m_positionUs > 0 && m_description.video)
            Ask(Request::Show, std::min(m_positionUs, m_description.lengthUs));
    }
    void Shown(uint64_t serial, const QImage& image)
    {
        {
            std::lock_guard lock(m_mutex);
            if (serial != m_serial)
                return;
        }
        m_frame = image;
        if (m_events.frameArrived)
            m_events.frameArrived();
    }
    void Fail()
    {
        if (m_failed)
            return;
        m_failed = true;
        m_playing = false;
        StopPlay();
        if (m_settling)
            m_settling->quit();
        if (m_events.failed)
            m_events.failed();
    }

    FilmEvents m_events;
    bool m_withSound = false;
    bool m_upsideDown = false;
    QObject m_context; // the film's events run in its name
    QTimer m_tick;
    QEventLoop* m_settling = nullptr;
    Description m_description;
    QImage m_frame;
    bool m_ready = false;
    bool m_failed = false;
    bool m_playing = false;
    bool m_loop = false;
    bool m_atEnd = false;
    int64_t m_positionUs = 0; // where it stands while not playing
    int64_t m_playFromUs = 0; // where the play under way started
    QElapsedTimer m_clock;    // since the play's first picture
    int64_t m_clockShiftUs = 0; // set by the sound (KeepInStepWithTheSound)
    int64_t m_soundWritten = 0; // bytes handed to the output this play
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_sinkInput = nullptr;
    double m_volume = 1.0;

    // Shared with the film's thread.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_quit{false};
    Request m_request = Request::None;
    int64_t m_requestUs = 0;
    uint64_t m_serial = 0;
    bool m_running = false; // decoding ahead for a play
    bool m_ended = false;   // the play's decoding reached the film's end
    bool m_damagedEnd = false; // and found the film damaged on the way
    int64_t m_reachedUs = 0; // how far the play's decoding reached
    std::deque<Picture> m_pictures;
    std::deque<char> m_sound;
    int64_t m_soundBytesAhead = 0;
    int64_t m_soundBytesMost = 0;
};

void QuietLibraries(void*, int, const char*, va_list) {}

} // namespace

bool DecodeFilmSound(const QUrl& url, int& sampleRate, int& channels, std::vector<uint8_t>& samples)
{
    av_log_set_callback(&QuietLibraries);
    const std::string path = QFile::encodeName(url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int index = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    if (codec && packet && frame) {
        decoder = avcodec_alloc_context3(codec);
        if (decoder && (avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) < 0 ||
                        avcodec_open2(decoder, codec, nullptr) < 0))
            avcodec_free_context(&decoder);
    }
    if (decoder && decoder->sample_rate > 0 && decoder->ch_layout.nb_channels > 0) {
        channels = std::min(2, decoder->ch_layout.nb_channels);
        sampleRate = decoder->sample_rate;
        AVChannelLayout out, in;
        av_channel_layout_default(&out, channels);
        if (av_channel_layout_copy(&in, &decoder->ch_layout) < 0 || in.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, decoder->ch_layout.nb_channels);
        if (swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, sampleRate, &in, decoder->sample_fmt, sampleRate,
                                0, nullptr) < 0 ||
            swr_init(resampler) < 0)
            swr_free(&resampler);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
    }
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            std::vector<int16_t> converted(size_t(frame->nb_samples + 256) * size_t(channels));
            uint8_t* to[1] = {reinterpret_cast<uint8_t*>(converted.data())};
            const int count = swr_convert(resampler, to, frame->nb_samples + 256,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (count > 0) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(converted.data());
                samples.insert(samples.end(), bytes, bytes + size_t(count) * size_t(channels) * 2);
            }
            av_frame_unref(frame);
        }
    };
    if (resampler) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) == AVERROR(EAGAIN)) {
                take();
                avcodec_send_packet(decoder, packet);
            }
            av_packet_unref(packet);
            take();
        }
        avcodec_send_packet(decoder, nullptr);
        take();
    }
    const bool decoded = resampler && !samples.empty();
    swr_free(&resampler);
    avcodec_free_context(&decoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return decoded;
}

std::unique_ptr<Film> OpenDecodedFilm(const QUrl& url, bool withSound, bool upsideDown, FilmEvents events)
{
    // The libraries' own words about damaged data stay off the error
    // output: what cannot be played is told by the film's failure.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_callback(&QuietLibraries); });
    auto film = std::make_unique<DecodedFilm>(std::move(events), withSound, upsideDown);
    film->Load(url);
    return film;
}

} // namespace platform::media
