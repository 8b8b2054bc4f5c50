// The time span of the pictures of an MPEG program stream (MPEG-1 system
// stream or MPEG-2 program stream), read from its packs: the time stamps
// of its first and last video packets and the picture rate of its
// sequence header. The film engine takes a film's start and length from
// it: the backend counts a program stream's positions from its first clock
// reference (often half a second before its first picture), and it finds
// no length at all for a stream whose packs do not let it estimate one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::media {

struct ProgramStreamSpan {
    int64_t firstPts = -1; // 90 kHz units, the lowest video time stamp near the start
    int64_t lastPts = -1;  // the highest video time stamp near the end
    double rate = 0;       // pictures a second from the sequence header, 0 unknown
    // Microseconds from the first picture's start to the last one's end.
    int64_t LengthUs() const
    {
        if (firstPts < 0 || lastPts < firstPts)
            return 0;
        const int64_t frameUs = rate > 0 ? int64_t(1e6 / rate + 0.5) : 0;
        return (lastPts - firstPts) * 100 / 9 + frameUs;
    }
    int64_t FirstUs() const { return firstPts < 0 ? -1 : firstPts * 100 / 9; }
};

namespace program_stream {

inline int64_t ReadPts(const uint8_t* p)
{
    return (int64_t((p[0] >> 1) & 7) << 30) | (int64_t(p[1]) << 22) | (int64_t(p[2] >> 1) << 15) |
           (int64_t(p[3]) << 7) | int64_t(p[4] >> 1);
}

inline double RateOfCode(int code)
{
    static const double kRates[] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    return code > 0 && code < 9 ? kRates[code] : 0;
}

// Walks the packs of the bytes from the first pack start on; calls
// onVideo(pts) for each video packet that carries a time stamp and
// onPayload(bytes, count) with each video packet's payload.
template <typename OnVideo, typename OnPayload>
void WalkPacks(const std::vector<uint8_t>& b, OnVideo onVideo, OnPayload onPayload)
{
    const size_t n = b.size();
    size_t i = 0;
    auto startAt = [&](size_t at) { return at + 4 <= n && b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1; };
    // To the first pack header.
    while (i + 4 <= n && !(startAt(i) && b[i + 3] == 0xBA))
        ++i;
    while (i + 4 <= n) {
        if (!startAt(i)) {
            // Lost: on to the next pack header.
            ++i;
            while (i + 4 <= n && !(startAt(i) && b[i + 3] == 0xBA))
                ++i;
            continue;
        }
        const uint8_t code = b[i + 3];
        if (code == 0xB9)
            break; // the program's end
        if (code == 0xBA) {
            if (i + 5 > n)
                break;
            if ((b[i + 4] & 0xC0) == 0x40) { // MPEG-2: 14 bytes and stuffing
                if (i + 14 > n)
                    break;
                i += 14 + (b[i + 13] & 7);
            } else {
                i += 12; // MPEG-1
            }
            continue;
        }
        if (code < 0xBB) {
            ++i; // no packet of the system layer: resynchronise
            continue;
        }
        if (i + 6 > n)
            break;
        const size_t length = size_t(b[i + 4]) << 8 | b[i + 5];
        const size_t end = i + 6 + length;
        if (code >= 0xE0 && code <= 0xEF && end <= n) {
            size_t h = i + 6;
            int64_t pts = -1;
            if (h < end && (b[h] & 0xC0) == 0x80) { // MPEG-2 packet header
                if (h + 3 <= end) {
                    const uint8_t flags = b[h + 1];
                    const size_t headerLength = b[h + 2];
                    if ((flags & 0x80) && h + 8 <= end)
                        pts = ReadPts(&b[h + 3]);
                    h += 3 + headerLength;
                }
            } else {
                while (h < end && b[h] == 0xFF)
                    ++h;
                if (h < end && (b[h] & 0xC0) == 0x40)
                    h += 2;
                if (h < end && (b[h] & 0xE0) == 0x20) {
                    if (h + 5 <= end)
                        pts = ReadPts(&b[h]);
                    h += (b[h] & 0x10) ? 10 : 5;
                } else if (h < end) {
                    ++h; // 0x0F: no time stamps
                }
            }
            if (pts >= 0)
                onVideo(pts);
            if (h < end)
                onPayload(&b[h], end - h);
        }
        i = end;
    }
}

} // namespace program_stream

// read(buffer, count, offset) gives up to count bytes at the offset (the
// number read); size is the stream's. Only the first and last stretch of
// `window` bytes are read.
inline ProgramStreamSpan ScanProgramStream(int64_t size, const std::function<int64_t(uint8_t*, int64_t, int64_t)>& read,
                                           int64_t window = 512 * 1024)
{
    ProgramStreamSpan span;
    auto stretch = [&](int64_t at) {
        std::vector<uint8_t> bytes(size_t(std::clamp<int64_t>(std::min(window, size - at), 0, window)));
        const int64_t got = bytes.empty() ? 0 : read(bytes.data(), int64_t(bytes.size()), at);
        bytes.resize(size_t(std::max<int64_t>(0, got)));
        return bytes;
    };
    const std::vector<uint8_t> head = stretch(0);
    // The sequence header's rate, from the payload carried (its start code
    // may sit across two packets: the payloads are joined first).
    std::vector<uint8_t> video;
    program_stream::WalkPacks(
        head,
        [&](int64_t pts) {
            // Pictures come in decoding order: the first shown has the lowest stamp.
            if (span.firstPts < 0 || pts < span.firstPts)
                span.firstPts = pts;
        },
        [&](const uint8_t* p, size_t count) {
            if (video.size() < 64 * 1024)
                video.insert(video.end(), p, p + count);
        });
    for (size_t i = 0; i + 8 <= video.size(); ++i) {
        if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0xB3) {
            span.rate = program_stream::RateOfCode(video[i + 7] & 0x0F);
            break;
        }
    }
    const std::vector<uint8_t> tail = size > window ? stretch(size - window) : head;
    // The last stamped picture and those after it that carry no stamp of
    // their own (a small film may hold many pictures in one packet).
    int64_t stamped = -1;
    int after = 0;     // pictures begun since the stamped one, itself included
    uint32_t last = 0; // the latest bytes of the payload, across packets
    int64_t highest = -1;
    program_stream::WalkPacks(
        tail,
        [&](int64_t pts) {
            highest = std::max(highest, pts);
            stamped = pts;
            after = 0;
        },
        [&](const uint8_t* p, size_t count) {
            for (size_t i = 0; i < count; ++i) {
                last = last << 8 | p[i];
                if (last == 0x00000100 && stamped >= 0)
                    ++after;
            }
        });
    if (stamped >= 0) {
        const int64_t frame = span.rate > 0 ? int64_t(90000 / span.rate + 0.5) : 0;
        span.lastPts = std::max(highest, stamped + std::max(0, after - 1) * frame);
    }
    // A stream whose clock wrapped (33 bits) between them has no span here.
    if (span.lastPts < span.firstPts)
        span.lastPts = -1;
    return span;
}

} // namespace platform::media
