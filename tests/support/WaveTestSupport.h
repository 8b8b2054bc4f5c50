// A wave output that records what it is asked to play, and small RIFF
// images made by the tests.
#pragma once

#include "platform/media/Wave.h"

#include <cstring>
#include <string>
#include <vector>

namespace wavetest {

struct Started {
    platform::WaveInfo info;
    std::vector<uint8_t> samples;
    bool loop = false;
    bool wait = false;
};

class RecordingOutput : public platform::WaveOutput {
public:
    explicit RecordingOutput(bool available = true) : m_available(available)
    {
        // Constructor and destructor both set the program's one output: the destructor leaves
        // nullptr there, not the output set before, so two recorders must not overlap in time.
        platform::SetWaveOutputForTesting(this);
    }
    ~RecordingOutput() override { platform::SetWaveOutputForTesting(nullptr); }

    bool Available() override { return m_available; }
    bool Start(const platform::WaveInfo& info, std::vector<uint8_t> samples, bool loop, bool wait) override
    {
        starts.push_back({info, std::move(samples), loop, wait});
        // No time passes here: the recorder counts as busy until Stop is called or the test clears
        // the flag itself.
        busy = true;
        return true;
    }
    void Stop() override
    {
        ++stops;
        busy = false;
    }
    bool Busy() override { return busy; }

    std::vector<Started> starts;
    int stops = 0;
    bool busy = false;

private:
    bool m_available;
};

inline void Put16(std::vector<uint8_t>& v, unsigned x)
{
    // Low byte first, as RIFF wants: 0x1234 becomes 34 12.
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

inline void Put32(std::vector<uint8_t>& v, unsigned x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A RIFF WAVE image: the given format and `frames` frames of samples.
inline std::vector<uint8_t> MakeWave(unsigned tag, unsigned channels, unsigned rate, unsigned bits, unsigned frames)
{
    const unsigned align = channels * bits / 8;
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(v, 16);
    Put16(v, tag);
    Put16(v, channels);
    Put32(v, rate);
    Put32(v, rate * align);
    Put16(v, align);
    Put16(v, bits);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, frames * align);
    // The value wraps at 256: byte 37 is 259, stored as 3.
    for (unsigned i = 0; i < frames * align; ++i) v.push_back(uint8_t(i * 7));
    // The RIFF size leaves out the eight bytes up to its own end: 10 frames of 4 bytes make 44 +
    // 40 = 84 bytes and a size of 76.
    const unsigned riff = unsigned(v.size()) - 8;
    std::memcpy(&v[4], &riff, 4);
    return v;
}

} // namespace wavetest
