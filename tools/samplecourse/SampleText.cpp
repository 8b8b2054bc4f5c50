#include "tools/samplecourse/SampleText.h"

#include "foundation/GuidValue.h"

#include <string>

namespace samplecourse {

namespace {

constexpr int kNextPage = 258;
constexpr int kPopupText = 2;
constexpr int kImage = 8;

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
    guid.GetDWords(d[0], d[1], d[2], d[3]);
    const int ownIds[4] = {14015, 14016, 14017, 14018};
    for (int i = 0; i < 4; ++i)
        action.SetInt(ownIds[i], static_cast<int>(d[i]));
    if (!richText.empty())
        action.SetCharArray(1401, static_cast<int>(richText.size()), richText.data());
    return action;
}

// Visible link text followed by its hidden code, as the editor makes them.
std::string Link(const std::string& visible, const CGuidValue& guid)
{
    std::string code = guid.GetText(1, 1).GetString();
    std::string escaped;
    for (char c : code) {
        if (c == '{' || c == '}')
            escaped += '\\';
        escaped += c;
    }
    return "{\\f1\\fs24\\b\\ul\\protect\\brvlink " + visible + "}{\\v\\protect " + escaped + "}";
}

} // namespace

std::vector<CDataChunk> SampleTextRecords()
{
    const CGuidValue next(1);
    const CGuidValue popup(1);
    const CGuidValue picture(1);
    const std::string popupText = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                                  "\\pard{\\f0\\fs24 A popup shows a short text over the page. "
                                  "It can be {\\b bold} or {\\i italic} like any other text.}\\par}";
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

    CDataChunk text;
    text.SetName("TERTEXT");
    text.SetTypeId(1400);
    text.SetInt(0, 40);
    text.SetInt(1, 40);
    text.SetInt(2, 560);
    text.SetInt(3, 260);
    text.SetInt(15001, 0);
    text.SetInt(15002, 0);
    text.SetInt(15003, 0);
    text.SetInt(15004, 0xFFFFFF);
    text.SetInt(15005, 0);
    text.SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
    text.SetInt(15006, 3);
    const CDataChunk first = LinkAction(next, kNextPage, "");
    const CDataChunk second = LinkAction(popup, kPopupText, popupText);
    // The picture comes from the course's picture book.
    const CDataChunk third = LinkAction(picture, kImage, "", "SAMPLE.BMP");
    text.SetDataChunk(15500, &first);
    text.SetDataChunk(15501, &second);
    text.SetDataChunk(15502, &third);
    return {text};
}

} // namespace samplecourse
