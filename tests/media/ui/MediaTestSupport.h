// Helpers of the media player tests: the fixtures, the silent output, an
// owner window that counts the media-stopped notifications, a video element
// and its record, and running the program's events until something has
// happened.
#pragma once

#include "media/VideoElementWnd.h"
#include "platform/media/AudioOut.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"
#include "tests/support/RunEvents.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mediatest {

inline std::string Fixture(const char* name)
{
    return std::string(MEDIA_TEST_DATA) + "/" + name;
}

// Plays on the silent output for the life of the object, whatever audio
// the machine has.
class SilentAudio {
public:
    SilentAudio() { platform::UseSilentAudioForTesting(true); }
    ~SilentAudio() { platform::UseSilentAudioForTesting(false); }
};

// The record of a video element, 160 by 120 at (10, 10), that shows the
// film without repeating it: playing by itself or not, with its play bar or
// not.
inline void MakeVideoRecord(CDataChunk& record, const std::string& film, int autoPlay, int playBar = 0)
{
    record.SetName("VIDEO");
    record.SetTypeId(MCI_ELEMENT_RECORD_TYPE);
    for (auto [id, value] :
         {std::pair{0, 10}, {1, 10}, {2, 160}, {3, 120}, {11008, autoPlay}, {11003, playBar}, {11010, 0}})
        record.SetInt(id, value);
    record.SetString(25, film.c_str());
}

// The video element of the record, made in the owner with the room of the
// record's film and play bar, the record read before and after its window
// is made; false when the window is not made.
inline bool MakeVideoElement(CVideoElementWnd& video, CDataChunk& record, CWnd& owner)
{
    video.SetRecord(&record);
    video.UpdateDataChunk(0);
    if (video.Create(WS_VISIBLE, CRect(10, 10, 170, 156), &owner) != 1)
        return false;
    video.UpdateDataChunk(0);
    return true;
}

// ffprobe's times of a film's pictures, in seconds, in showing order, as
// the table file beside the fixtures lists them ("film number time" a line).
inline std::vector<double> PictureTimes(const char* table, const std::string& film)
{
    std::vector<double> times;
    std::ifstream in(Fixture(table));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int number = 0;
        double time = 0;
        if (fields >> name >> number >> time && name == film)
            times.push_back(time);
    }
    return times;
}

// The number of the picture due ms after the first picture's start.
inline int DuePicture(const std::vector<double>& times, long ms)
{
    int due = 0;
    for (size_t i = 0; i < times.size(); ++i)
        if (std::lround((times[i] - times[0]) * 1000) <= ms)
            due = int(i);
    return due;
}

// The grey of a numbered film's strip as a digit (20 + 20 x d in luma); -1
// for none.
inline int Digit(COLORREF c)
{
    const double luma = 16 + GetGValue(c) * 219.0 / 255.0;
    const double digit = (luma - 20) / 20;
    const long nearest = std::lround(digit);
    if (nearest < 0 || nearest > 9 || std::abs(digit - double(nearest)) > 0.3)
        return -1;
    return int(nearest);
}

using testsupport::RunFor;
using testsupport::RunUntil;

// A top-level window that counts message 953.
class OwnerWnd : public CWnd {
public:
    OwnerWnd() { CreateEx(0, nullptr, "Owner", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr); }
    ~OwnerWnd() override { DestroyWindow(); }
    int stopped = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 953) {
            ++stopped;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace mediatest
