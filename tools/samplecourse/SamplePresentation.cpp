#include "tools/samplecourse/SamplePresentation.h"

namespace samplecourse {

namespace {

struct Background {
    int bookId;
    int pageIndex;
    int colourMask; // 1 red, 2 green, 4 blue, 3 yellow, 5 purple, 6 cyan, 7 gray
    int direction;  // 0 top to bottom, 1 bottom to top, 2 left to right, 3 right to left
    int solid;
    unsigned solidColour;
};

const Background kBackgrounds[] = {
    {1, 0, 4, 1, 0, 0},            // Welcome: blue, full at the top
    {1, 3, 5, 2, 0, 0},            // The Two Modes: purple from the left
    {2, 0, 2, 0, 0, 0},            // First Lesson: green, full at the bottom
    {2, 2, 6, 3, 0, 0},            // Second Lesson: cyan from the right
    {2, 3, 7, 1, 1, 0x00C8E6F0u},  // Summary: a solid pale sand colour
};

} // namespace

void AddSampleBackground(std::vector<CDataChunk>& records, int nBookId, int nPageIndex)
{
    for (const Background& b : kBackgrounds) {
        if (b.bookId != nBookId || b.pageIndex != nPageIndex)
            continue;
        CDataChunk gradient;
        gradient.SetName("GRADIENT");
        gradient.SetInt(17001, b.colourMask);
        gradient.SetInt(17002, b.direction);
        gradient.SetInt(17003, 220);
        gradient.SetInt(17004, b.solid);
        gradient.SetInt(17005, static_cast<int>(b.solidColour));
        gradient.SetInt(17006, b.solid ? 1 : 0);
        records.insert(records.begin(), gradient);
    }
}

} // namespace samplecourse
