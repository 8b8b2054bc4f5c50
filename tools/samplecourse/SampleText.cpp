/*
 * Builds the text elements of the sample pages as CDataChunk records whose values sit under
 * numeric field ids. Text elements end up in TextRecord, which stores the place, the look and the
 * RTF: TextLine escapes plain text and wraps it in RTF first, while TextBox passes on finished
 * RTF. PageLineRecords picks a foot line by page name. SampleTextRecords makes one text with three
 * links, and each link exists twice, as words with a hidden code in the RTF (Link) and as a nested
 * action record (LinkAction); both halves must be built from the same CGuidValue.
 */
#include "tools/samplecourse/SampleText.h"

#include "foundation/GuidValue.h"
#include "platform/core/Rect.h"

#include <string>

namespace samplecourse {

namespace {

// These go into field 14000 of a link action. The data that goes with them differs: the popup
// brings rich text, the picture a media file name, and the next page neither.
constexpr int kNextPage = 258;
constexpr int kPopupText = 2;
constexpr int kImage = 8;
// The foot line of a page, below the page buttons.
constexpr int kPageLineTop = 526;

// A link action as the text element stores it: a nested "ACTHYPERTXT"
// record with the action's fields.
CDataChunk LinkAction(const CGuidValue& guid, int function, const std::string& richText,
                      const std::string& mediaFile = "")
{
    CDataChunk action;
    action.SetName("ACTHYPERTXT");
    action.SetInt(14000, function);
    action.SetInt(14001, -1);
    action.SetInt(14002, -1);
    action.SetInt(14003, -1);
    action.SetString(25, mediaFile.c_str());
    action.SetString(14012, "");
    action.SetInt(14004, -1);
    action.SetInt(14009, 0);
    action.SetString(14008, "");
    action.SetString(14010, "");
    action.SetString(14011, "");
    for (int id : {14005, 14006, 14013, 14014})
        action.SetInt(id, 0);
    DWORD d[4];
    // The GUID goes in as four integers, while Link writes the same GUID as text. The cast keeps
    // the bits, so a part of 0xFFFFFFFF is stored as -1.
    guid.GetDWords(d[0], d[1], d[2], d[3]);
    const int ownIds[4] = {14015, 14016, 14017, 14018};
    for (int i = 0; i < 4; ++i)
        action.SetInt(ownIds[i], static_cast<int>(d[i]));
    // With no rich text, field 1401 is left out altogether rather than stored empty. The length
    // counts the characters without a closing null.
    if (!richText.empty())
        action.SetCharArray(1401, static_cast<int>(richText.size()), richText.data());
    return action;
}

// Visible link text followed by its hidden code, as the editor makes them.
std::string Link(const std::string& visible, const CGuidValue& guid)
{
    std::string code = guid.GetText(1, 1).GetString();
    std::string escaped;
    // A bare brace in the GUID's text would open or close an RTF group and upset the nesting, so
    // "{" is written as "\{".
    for (char c : code) {
        if (c == '{' || c == '}')
            escaped += '\\';
        escaped += c;
    }
    // The \f1 here needs a second font in the font table of the surrounding text. The visible
    // words go in unescaped and must already be valid RTF; \v hides the code that follows them.
    return "{\\f1\\fs24\\b\\ul\\protect\\brvlink " + visible + "}{\\v\\protect " + escaped + "}";
}

// Text for RTF: the control characters escaped.
std::string RtfEscaped(const std::string& text)
{
    std::string out;
    // For example, "a{b}" becomes "a\{b\}". Other characters pass through unchanged, line breaks
    // included, so the input should be a single plain line.
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
    return out;
}

// A text element's record: its place, a white background and the rich text
// with the number of links it holds.
CDataChunk TextRecord(const std::string& rtf, const CRect& rc, int nLinks)
{
    CDataChunk text;
    text.SetName("TERTEXT");
    text.SetTypeId(1400);
    // The record keeps width and height, not the right and bottom edges: CRect(40, 40, 600, 300)
    // is stored as 40, 40, 560, 260.
    text.SetInt(0, rc.left);
    text.SetInt(1, rc.top);
    text.SetInt(2, rc.Width());
    text.SetInt(3, rc.Height());
    text.SetInt(15001, 0);
    text.SetInt(15002, 0);
    text.SetInt(15003, 0);
    text.SetInt(15004, 0xFFFFFF);
    text.SetInt(15005, 0);
    text.SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
    // Only the count is set here. A caller that passes more than 0 must add as many action records
    // itself, as SampleTextRecords does.
    text.SetInt(15006, nLinks);
    return text;
}

// What each sample page shows, in one line for a newcomer.
struct PageLine {
    const char* page;
    const char* line;
};

// The first string of a row is the lookup key and must match the page's name in spelling and case;
// a page renamed elsewhere just loses its foot line, with no error. The second is plain text,
// since TextLine escapes it.
constexpr PageLine kPageLines[] = {
    {"Welcome", "Rich text with styles, colours and links. Next, Page Down or the Right arrow turns the page."},
    {"How to Move Around",
     "A full-page picture that comes in with a transition. Page Up and Page Down, Home and End move you."},
    {"Author's Notes",
     "A hidden page that readers never reach: in Writer mode, open it from the Table of Contents. It holds a list question."},
    {"The Two Modes", "Reader mode shows the course; the Reader Mode button (open book) switches to Writer mode."},
    {"Reader Mode", "A picture that flies in from the right once the page's transition has run."},
    {"First Lesson", "Table of Contents (toolbar) lists books, chapters and pages; Bookmarks keep your places."},
    {"Practice", "A picture that waits, flies in, stays and flies out again over a full-page picture."},
    {"Second Lesson", "Build Index collects the words of a book; Find looks a word up and shows its page."},
    {"Summary",
     "You have seen text, pictures, transitions and the ways to move: sound and film come next, then the book "
     "Practice Questions."},
    {"Choose an Answer", "Multiple choice and true/false: click an answer; a right one shows its feedback."},
    {"Type an Answer", "Fill in the blank: type the answer in the box, then click OK next to it."},
    {"Match the Pairs", "Matching: click a country, then its capital, for each pair."},
    {"Several Answers and an Order",
     "Several answers: click every right one. In order: click them in turn; a wrong click starts the order over."},
    {"Take the Test",
     "A scored test; at its end your results are mailed to teacher@localhost and uploaded to ftp://127.0.0.1:2121/."},
    {"Your Score", "The score display shows the result of the short test."},
    {"Question One", "A test question: choose an answer, then Next."},
    {"Question Two", "A true/false and a typed answer; Next at the end finishes the test."},
    {"Pictures", "BMP (its hot spot: click the middle of the picture to go to the first page), GIF, JPEG with a marker, PNG."},
    {"More Pictures", "TIFF, PCX, a plotter file and a metafile: every picture format the program reads."},
    {"Sound and Film",
     "A film with a play bar, a sound clip, a film inside a picture, and buttons that play a chime and a tune."},
    {"Web and Streaming",
     "Right-click either in Writer mode to set it up; Tools > Export > Page to HTML writes the page that plays the clip."},
};

} // namespace

CDataChunk TextLine(const std::string& text, int x, int y, int cx, bool bold)
{
    // The space after \fs20 or \b ends the control word and is not shown. Without it, a text such
    // as "5 books" would run on as \fs205 and change the font size.
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard{\\f0\\fs20" +
                            std::string(bold ? "\\b " : " ") + RtfEscaped(text) + "}\\par}";
    // The height is fixed at 26 whatever the text's length, so cx has to be wide enough for the
    // whole line.
    return TextRecord(rtf, CRect(x, y, x + cx, y + 26), 0);
}

CDataChunk TextBox(const std::string& rtf, int x, int y, int cx, int cy)
{
    // The RTF is stored untouched, so the caller must supply a complete document with its braces
    // balanced and its text escaped.
    return TextRecord(rtf, CRect(x, y, x + cx, y + cy), 0);
}

std::vector<CDataChunk> PageLineRecords(const std::string& pageName)
{
    // The first row with exactly this name wins. Its line covers x 20 to 780 and y 526 to 552.
    for (const PageLine& p : kPageLines)
        if (pageName == p.page)
            return {TextLine(p.line, 20, kPageLineTop, 760)};
    return {};
}

std::vector<CDataChunk> SampleTextRecords()
{
    // One value for each link, used below both in the RTF and in the link's action.
    const CGuidValue next(1);
    const CGuidValue popup(1);
    const CGuidValue picture(1);
    const std::string popupText = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                  "\\pard{\\f0\\fs24 A popup shows a short text over the page. "
                                  "It can be {\\b bold} or {\\i italic} like any other text.}\\par}";
    // The empty first entry of the colour table is the default colour, so \cf1 is the dark blue
    // and \cf2 the dark red. \f1 must stay in the font table because Link uses it.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
        "{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}\n"
        "\\pard\\qc\\sa200{\\f0\\fs36\\b\\cf1 Welcome to the sample course}\\par\n"
        "\\pard\\sa120{\\f1\\fs24 Text on a page can be }{\\f1\\fs24\\b bold}{\\f1\\fs24 , }"
        "{\\f1\\fs24\\i italic}{\\f1\\fs24 , }{\\f1\\fs24\\ul underlined}{\\f1\\fs24  or }"
        "{\\f1\\fs24\\cf2 coloured}{\\f1\\fs24 .}\\par\n"
        "\\pard\\li360\\sa120{\\f1\\fs24 Words can also be links: go to }" + Link("the next page", next) +
        "{\\f1\\fs24 , open }" + Link("a popup text", popup) + "{\\f1\\fs24  or show }" +
        Link("a picture", picture) + "{\\f1\\fs24 .}\\par\n"
        "\\pard\\qr{\\f0\\fs18\\i In Writer mode the text is edited in place.}\\par\n}";

    // The 3 is the number of Link calls in the text above; it changes together with them and with
    // the action records below.
    CDataChunk text = TextRecord(rtf, CRect(40, 40, 600, 300), 3);
    const CDataChunk first = LinkAction(next, kNextPage, "");
    const CDataChunk second = LinkAction(popup, kPopupText, popupText);
    // The picture comes from the course's picture book.
    const CDataChunk third = LinkAction(picture, kImage, "", "SAMPLE.BMP");
    // The actions take consecutive ids from 15500 in the order their links appear in the text.
    text.SetDataChunk(15500, &first);
    text.SetDataChunk(15501, &second);
    text.SetDataChunk(15502, &third);
    return {text};
}

} // namespace samplecourse
