/*
 * Builds the function button records of one page from short button descriptions. A description
 * sets only what differs from the defaults, and MakeButton spreads it over the numbered variables
 * of a record. The jump target is looked up through the caller's page finder, so the target page
 * must have its GUID before this is called.
 */
#include "tools/samplecourse/SampleButtons.h"

#include "store/DataChunk.h"

namespace samplecourse {

namespace {

// A button that leads to no page keeps book -1 and the null GUID.
struct ButtonSpec {
    int code = -2;
    std::string faceText;
    int x = 0, y = 0, cx = 90, cy = 30;
    int bookId = -1;
    CGuidValue page;
    std::string rtf;
};

// The record as the button writes it: the action's variables first, then
// the button's own.
CDataChunk MakeButton(const ButtonSpec& spec)
{
    CDataChunk r;
    r.SetName("FCNBT");
    r.SetTypeId(100);
    r.SetInt(14000, spec.code);
    r.SetInt(14001, -1);
    r.SetInt(14002, -1);
    r.SetInt(14003, -1);
    r.SetString(25, CString());
    r.SetString(14012, CString());
    r.SetInt(14004, spec.bookId);
    r.SetInt(14009, 0);
    r.SetString(14008, CString());
    r.SetString(14010, CString());
    r.SetString(14011, CString());
    DWORD d[4];
    spec.page.GetDWords(d[0], d[1], d[2], d[3]);
    // The target GUID is stored as four 32-bit parts whose ids are not in one run, hence the
    // table. The parts of the button's own GUID run from 14015 to 14018.
    const int pageIds[4] = {14005, 14006, 14013, 14014};
    for (int i = 0; i < 4; ++i)
        r.SetInt(pageIds[i], static_cast<int>(d[i]));
    CGuidValue own(1);
    own.GetDWords(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i)
        r.SetInt(14015 + i, static_cast<int>(d[i]));
    // Without popup text the record has no variable 1401 at all.
    if (!spec.rtf.empty())
        r.SetCharArray(1401, static_cast<int>(spec.rtf.size()), spec.rtf.data());
    r.SetInt(0, spec.x);
    r.SetInt(1, spec.y);
    r.SetInt(2, spec.cx);
    r.SetInt(3, spec.cy);
    r.SetInt(113, 1);
    r.SetString(26, CString());
    r.SetString(27, CString());
    r.SetString(116, CString(spec.faceText.c_str()));
    r.SetInt(115, 0);
    return r;
}

} // namespace

void AddSampleButtons(int bookId, const std::string& pageName, bool hidden, const PageFinder& findPage,
                      std::vector<CDataChunk>& records)
{
    if (hidden)
        return;
    ButtonSpec prev;
    prev.code = 257;
    prev.faceText = "&Prev";
    prev.x = 580;
    prev.y = 490;
    records.push_back(MakeButton(prev));
    ButtonSpec next;
    next.code = 258;
    next.faceText = "&Next";
    // With the default width of 90, Prev ends at 670 and Next begins at 690, a gap of 20.
    next.x = 690;
    next.y = 490;
    records.push_back(MakeButton(next));

    if (bookId == 1 && pageName == "Welcome") {
        ButtonSpec jump;
        jump.code = 0;
        jump.faceText = "&Jump to the lessons";
        jump.x = 40;
        jump.y = 490;
        jump.cx = 180;
        jump.bookId = 2;
        jump.page = findPage(2, "First Lesson");
        records.push_back(MakeButton(jump));

        ButtonSpec popup;
        popup.code = 2;
        popup.faceText = "&Tip";
        popup.x = 240;
        popup.y = 490;
        popup.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Sans;}}\\f0\\fs20 {\\b Tip:} Next and Prev move through the "
                    "course. Click Tip again to close this note.\\par}";
        records.push_back(MakeButton(popup));
    }
}

} // namespace samplecourse
