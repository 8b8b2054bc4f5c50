/*
 * Reads RTF bytes in one pass and builds a Qt text document from them. Run splits the input into
 * braces, control words and text; a stack of groups holds the formatting and the destination in
 * force, and closing a brace restores the outer state. Text gathers in pending buffers until its
 * formatting changes or something structural arrives, and FlushText then inserts it, opening
 * tables, rows and cells only when content needs them. Paragraph formatting is applied when the
 * paragraph ends. Damaged or oversized input is noted as a problem and reading goes on where it
 * can.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/core/Codepage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace platform::richtext {

namespace {

// Decides what the text and control words of the current group mean. A new group inherits the
// destination of its parent, so PopGroup compares the two to tell the end of a whole destination
// from the end of a group nested in it.
enum class Dest {
    Normal,
    FontTable,
    ColorTable,
    StyleSheet,
    StyleEntry,
    ListTable,
    List,
    ListLevel,
    ListOverrideTable,
    ListOverride,
    Pict,
    BookmarkStart,
    PnOld,
};

// Character formatting in RTF terms, one copy per group. It is compared by value to see whether
// new text may join the pending run and whether a Qt format is cached for it; a field added here
// must also be turned into a format property in CharFormat.
struct CharState {
    // -1 stands for the document's default font, looked up only when the format or code page is
    // needed.
    int font = -1;
    // Half points: 24 is 12 point.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, doubleUnderline = false, strike = false;
    bool hidden = false, protect = false, link = false;
    int fg = 0; // colour table index, 0 = automatic
    int bg = 0;
    int vert = 0; // 1 superscript, 2 subscript
    int charStyle = -1;
    bool operator==(const CharState&) const = default;
};

// Paragraph formatting, one copy per group. It reaches the document only when the paragraph ends,
// so the values in force at the paragraph mark count, not those at its first character.
struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    // Twips, except that sl counts 240ths of a line when slmult is set. A negative sl asks for an
    // exact height.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    bool intbl = false;
    // ls 0 means no list; ilvl is the zero-based level.
    int ls = 0, ilvl = 0;
    int pnStyle = -1; // old-style numbering, QTextListFormat::Style
    std::vector<QTextOption::Tab> tabs;
    // Set by the tab kind words and used up by the next tab position, after which it is a left tab
    // again.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool keep = false, keepNext = false, pageBefore = false;
    int style = -1;
};

// The state of one open brace. PushGroup copies the parent's, so changes made inside vanish when
// the group is popped.
struct Group {
    Dest dest = Dest::Normal;
    CharState ch;
    ParaState para;
    int uc = 1;
};

struct FontDef {
    QString name;
    int codepage = 0; // 0: the document's
};

struct ListLevelDef {
    int nfc = 0;
};
struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// What a picture group has given so far. Goal sizes are twips, while picW and picH are taken as
// pixels when there is no goal.
struct PictState {
    enum Kind { None, Png, Jpeg, Other } kind = None;
    int goalW = 0, goalH = 0, picW = 0, picH = 0, scaleX = 100, scaleY = 100;
    QByteArray data;
    // The first hex digit of a byte while it waits for the second, else -1.
    int nibble = -1;
    // Once set, further hex digits are dropped and FinishPicture treats the picture as unreadable.
    bool tooLarge = false;
};

// What a control word means to the parser. Words treated alike share a value, for example the
// wave, dash and thick underlines all become Ul.
enum class Kw {
    Unknown,
    // destinations
    FontTbl, ColorTbl, StyleSheet, ListTable, ListOverrideTable, List, ListLevel, ListOverride, Pict, BkmkStart,
    BkmkEnd, Pn, ShpPict, SkipDest, FldRslt,
    // document
    Rtf, Ansicpg, Deff, Uc, U, Bin,
    // fonts and colours
    F, Fcharset, Cpg, Red, Green, Blue,
    // styles
    S, Cs, Ds, Ts,
    // lists
    Listid, Levelnfc, Ls, Ilvl, PnLvlBlt, PnLvlBody, PnDec, PnUcrm, PnLcrm, PnUcltr, PnLcltr,
    // character
    Plain, Fs, B, I, Ul, UlNone, Uldb, Strike, V, Protect, Link, Cf, Cb, Super, Sub, NoSuperSub,
    // paragraph
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Intbl, Itap, Tx, Tqr, Tqc, Tqdec, Keep, Keepn, Pagebb,
    // table
    Trowd, Cellx, Cell, Row, NestCell, NestRow,
    // special characters
    Par, Sect, Page, Line, Tab, Emdash, Endash, Bullet, Lquote, Rquote, Ldblquote, Rdblquote, Emspace, Enspace,
    Qmspace, Zwj, Zwnj,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

// The word table, built on the first call and shared afterwards. Its keys are views of string
// literals, so they need no storage of their own. Lookup is case-sensitive.
const std::unordered_map<std::string_view, Kw>& Keywords()
{
    static const std::unordered_map<std::string_view, Kw> map = [] {
        std::unordered_map<std::string_view, Kw> m{
            {"fonttbl", Kw::FontTbl}, {"colortbl", Kw::ColorTbl}, {"stylesheet", Kw::StyleSheet},
            {"listtable", Kw::ListTable}, {"listoverridetable", Kw::ListOverrideTable}, {"list", Kw::List},
            {"listlevel", Kw::ListLevel}, {"listoverride", Kw::ListOverride}, {"pict", Kw::Pict},
            {"bkmkstart", Kw::BkmkStart}, {"bkmkend", Kw::BkmkEnd}, {"pn", Kw::Pn}, {"shppict", Kw::ShpPict},
            {"fldrslt", Kw::FldRslt},
            {"rtf", Kw::Rtf}, {"ansicpg", Kw::Ansicpg}, {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U},
            {"bin", Kw::Bin}, {"f", Kw::F}, {"fcharset", Kw::Fcharset}, {"cpg", Kw::Cpg}, {"red", Kw::Red},
            {"green", Kw::Green}, {"blue", Kw::Blue}, {"s", Kw::S}, {"cs", Kw::Cs}, {"ds", Kw::Ds}, {"ts", Kw::Ts},
            {"tsrowd", Kw::Ts}, {"listid", Kw::Listid}, {"levelnfc", Kw::Levelnfc}, {"levelnfcn", Kw::Levelnfc},
            {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl}, {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnLvlBody},
            {"pndec", Kw::PnDec}, {"pnucrm", Kw::PnUcrm}, {"pnlcrm", Kw::PnLcrm}, {"pnucltr", Kw::PnUcltr},
            {"pnlcltr", Kw::PnLcltr}, {"plain", Kw::Plain}, {"fs", Kw::Fs}, {"b", Kw::B}, {"i", Kw::I},
            {"ul", Kw::Ul}, {"uld", Kw::Ul}, {"uldash", Kw::Ul}, {"uldashd", Kw::Ul}, {"uldashdd", Kw::Ul},
            {"ulw", Kw::Ul}, {"ulth", Kw::Ul}, {"ulwave", Kw::Ul}, {"ulhwave", Kw::Ul}, {"ulldash", Kw::Ul},
            {"ulnone", Kw::UlNone}, {"uldb", Kw::Uldb}, {"ululdbwave", Kw::Uldb}, {"strike", Kw::Strike},
            {"striked", Kw::Strike}, {"v", Kw::V}, {"protect", Kw::Protect}, {"brvlink", Kw::Link}, {"cf", Kw::Cf},
            {"cb", Kw::Cb}, {"chcbpat", Kw::Cb}, {"highlight", Kw::Cb}, {"super", Kw::Super}, {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub}, {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr},
            {"qj", Kw::Qj}, {"qd", Kw::Qj}, {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri},
            {"fi", Kw::Fi}, {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"sl", Kw::Sl}, {"slmult", Kw::SlMult},
            {"intbl", Kw::Intbl}, {"itap", Kw::Itap}, {"tx", Kw::Tx}, {"tb", Kw::Tx}, {"tqr", Kw::Tqr},
            {"tqc", Kw::Tqc}, {"tqdec", Kw::Tqdec}, {"keep", Kw::Keep}, {"keepn", Kw::Keepn}, {"pagebb", Kw::Pagebb},
            {"trowd", Kw::Trowd}, {"cellx", Kw::Cellx}, {"cell", Kw::Cell}, {"row", Kw::Row},
            {"nestcell", Kw::NestCell}, {"nestrow", Kw::NestRow}, {"par", Kw::Par}, {"sect", Kw::Sect},
            {"page", Kw::Page}, {"line", Kw::Line}, {"tab", Kw::Tab}, {"emdash", Kw::Emdash},
            {"endash", Kw::Endash}, {"bullet", Kw::Bullet}, {"lquote", Kw::Lquote}, {"rquote", Kw::Rquote},
            {"ldblquote", Kw::Ldblquote}, {"rdblquote", Kw::Rdblquote}, {"emspace", Kw::Emspace},
            {"enspace", Kw::Enspace}, {"qmspace", Kw::Qmspace}, {"zwj", Kw::Zwj}, {"zwnj", Kw::Zwnj},
            {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"emfblip", Kw::OtherBlip},
            {"wmetafile", Kw::OtherBlip}, {"dibitmap", Kw::OtherBlip}, {"wbitmap", Kw::OtherBlip},
            {"macpict", Kw::OtherBlip}, {"pmmetafile", Kw::OtherBlip}, {"picw", Kw::PicW}, {"pich", Kw::PicH},
            {"picwgoal", Kw::PicWGoal}, {"pichgoal", Kw::PicHGoal}, {"picscalex", Kw::PicScaleX},
            {"picscaley", Kw::PicScaleY},
        };
        // Destinations whose content is not text of the document.
        for (const char* d : {"info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
                              "footerf", "footnote", "annotation", "pntext", "listtext", "fldinst", "objdata",
                              "nonshppict", "xe", "tc", "txe", "atnid", "atnauthor", "comment", "pgdsctbl",
                              "themedata", "colorschememapping", "datastore", "latentstyles", "rsidtbl", "generator",
                              "mmathPr", "xmlnstbl", "userprops", "docvar", "ftnsep", "ftnsepc", "aftnsep",
                              "aftnsepc", "revtbl", "filetbl", "listpicture", "leveltext", "levelnumbers",
                              "listname", "falt", "panose", "pnseclvl", "nesttableprops", "shpinst", "sp", "sv",
                              "template", "blipuid", "picprop", "bkmkend", "pnseclvl", "listlevel_", "object"})
            m.emplace(d, Kw::SkipDest);
        m["bkmkend"] = Kw::BkmkEnd;
        m["listlevel"] = Kw::ListLevel;
        // Assignment is needed here, because emplace would keep the SkipDest entry the loop has
        // just made.
        m["object"] = Kw::Unknown; // its \result is shown; \objdata is skipped
        return m;
    }();
    return map;
}

// Gives the Windows code page of a \fcharset number, such as 1251 for 204. The result 0 for other
// numbers makes Codepage use the document's page instead.
int CharsetCodepage(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

// Turns a \levelnfc number into Qt's list style. A number without a case here becomes a disc, so
// its paragraphs still show as a list.
QTextListFormat::Style StyleOfNfc(int nfc)
{
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: return QTextListFormat::ListDisc;
    }
}

// Holds all the state of one read. Pending text exists in two stages, undecoded bytes in m_raw
// followed by decoded characters in m_text; both share the formatting in m_textState, and anything
// that changes the document's structure has to flush them first.
class Parser {
public:
    // The input is not copied, so it has to stay in place until Run returns.
    Parser(const char* data, size_t size, QTextDocument* doc, DocumentExtras* extras, const RtfLimits& limits)
        : m_p(reinterpret_cast<const unsigned char*>(data)), m_end(m_p + size), m_doc(doc),
          m_extras(extras), m_limits(limits), m_cur(doc)
    {
    }

    RtfReadResult Run();

private:
    // Marks the result as failed but does not stop the read. Each text is listed once and at most
    // 32 are kept, so damaged input that repeats an error cannot make the list grow without bound.
    void Problem(const std::string& text)
    {
        m_result.ok = false;
        if (std::find(m_result.problems.begin(), m_result.problems.end(), text) == m_result.problems.end() &&
            m_result.problems.size() < 32)
            m_result.problems.push_back(text);
    }

    // The innermost group. The stack must not be empty, and the reference is dead after a push or
    // pop.
    Group& G() { return m_stack.back(); }
    void PushGroup();
    void PopGroup();
    void SkipGroup();
    void ControlWord(std::string_view word, bool hasParam, long long param);
    void ControlSymbol(unsigned char c);
    void TextByte(unsigned char c);
    void TextChar(QChar c);
    bool ConsumeUnicodeSkip();

    // Document building.
    void FlushRaw();
    void FlushText();
    void EnsureTable();
    void EnsureCell();
    void CloseTable();
    void EndParagraph();
    void EndCell();
    void ApplyParagraph(QTextCursor& cursor, const ParaState& para);
    QTextCharFormat CharFormat(const CharState& ch);
    QTextBlockFormat BlockFormat(const ParaState& para);
    void FinishPicture();
    void FinishStyle();
    int Codepage();
    QStringDecoder* Decoder(int codepage);

    const unsigned char* m_p;
    const unsigned char* m_end;
    QTextDocument* m_doc;
    DocumentExtras* m_extras;
    RtfLimits m_limits;
    RtfReadResult m_result;
    // Innermost group last; empty before the first brace and again once the outer group has
    // closed.
    std::vector<Group> m_stack;
    bool m_starOnGroup = false; // "\*" seen as the group's first word
    bool m_groupStart = false;  // no word read yet in this group
    int m_skipUnicode = 0;

    int m_ansiCodepage = 1252;
    int m_defaultFont = -1;
    std::map<int, FontDef> m_fonts;
    int m_fontNumber = -1; // font table entry being read
    // Name bytes of the font, style or bookmark being read. These destinations share it, so each
    // clears it before or after use.
    std::string m_destText;
    // Indexed by the numbers \cf and \cb give. An invalid QColor stands for the automatic colour.
    std::vector<QColor> m_colors;
    bool m_colorStarted = false;
    bool m_styleNameDone = false;
    // Paragraph state saved before the stack is emptied, for a last paragraph that has no mark of
    // its own.
    ParaState m_lastPara;
    int m_red = 0, m_green = 0, m_blue = 0;
    NamedStyle m_style;
    // Set for section and table styles, which FinishStyle leaves out.
    bool m_styleSkip = false;
    std::vector<ListDef> m_listDefs;
    std::map<int, int> m_overrides; // \ls -> \listid
    int m_overrideLs = 0, m_overrideId = 0;
    // Lists made so far, by \ls number and level, or by -1 and the style for old-style numbering.
    // The guarded pointer reads as null once Qt has deleted the list.
    std::map<std::pair<int, int>, QPointer<QTextList>> m_lists;
    PictState m_pict;
    // A null decoder records that Qt has none for the page, so the lookup is not repeated.
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    QTextCursor m_cur;
    QString m_text;
    // Formatting of the pending text, which may already differ from that of the current group.
    CharState m_textState;
    std::string m_raw;
    int m_rawCodepage = 0;
    // Formats of the last few character states (runs repeat a handful).
    struct CachedFormat {
        CharState state;
        QTextCharFormat format;
    };
    // Formats depend on the font and colour tables too, so a new entry in either empties this
    // cache.
    std::vector<CachedFormat> m_formatCache;
    size_t m_nextCache = 0;

    // The open table, owned by the document; null outside tables.
    QTextTable* m_table = nullptr;
    int m_row = 0, m_col = 0;
    // Set by \row and \cell. The next row or cell is made only when more content comes, so a table
    // does not end in an empty row or a surplus column.
    bool m_rowPending = false, m_cellDone = false;
    // Right cell edges in twips since the last \trowd.
    std::vector<int> m_cellx;

    int m_paragraphs = 0;
    // True while nothing has followed the last paragraph mark; Run uses it to tell an empty
    // trailing block from a real one.
    bool m_lastWasPar = false;
    int m_pictures = 0;
};

// Opens a group with a copy of the enclosing state, or with defaults for the first one. Setting
// m_groupStart lets the next control word choose a destination.
void Parser::PushGroup()
{
    Group g = m_stack.empty() ? Group() : m_stack.back();
    m_stack.push_back(std::move(g));
    m_starOnGroup = false;
    m_groupStart = true;
    m_skipUnicode = 0;
}

// Completes what the closing group collected and then drops it, which restores the outer
// formatting. The caller flushes pending text beforehand, while the group's paragraph state is
// still on the stack.
void Parser::PopGroup()
{
    if (m_stack.size() <= 1) {
        // The outer group ends the document.
        m_stack.clear();
        return;
    }
    Dest closing = G().dest;
    Dest parent = m_stack[m_stack.size() - 2].dest;
    switch (closing) {
    case Dest::FontTable:
        // Each entry group inherits the FontTable destination, so an equal parent means that an
        // entry ends here, not the table.
        if (!m_destText.empty() && m_fontNumber >= 0 && parent == Dest::FontTable) {
            // An entry whose name had no closing semicolon.
            if (static_cast<int>(m_fonts.size()) < m_limits.maxFonts)
                m_fonts[m_fontNumber].name = QString::fromStdString(ToUtf8(m_destText)).trimmed();
            m_destText.clear();
        }
        break;
    case Dest::StyleEntry:
        // A group nested in an entry has StyleEntry as its parent and must not finish the style
        // early.
        if (parent == Dest::StyleSheet)
            FinishStyle();
        break;
    case Dest::Pict:
        if (parent != Dest::Pict)
            FinishPicture();
        break;
    case Dest::BookmarkStart:
        if (parent != Dest::BookmarkStart && m_extras) {
            // Pending text has to be in the document before the cursor position is taken as the
            // bookmark's.
            FlushText();
            // The mark stands where the paragraph around it goes.
            if (m_stack.size() >= 2) {
                ParaState para = m_stack[m_stack.size() - 2].para;
                // EnsureTable and EnsureCell read the paragraph state of the top group, so the
                // outer one is lent to it for these two calls.
                std::swap(G().para, para);
                EnsureTable();
                EnsureCell();
                std::swap(G().para, para);
            }
            if (static_cast<int>(m_extras->bookmarks.size()) < m_limits.maxBookmarks) {
                QString name = QString::fromStdString(ToUtf8(m_destText)).trimmed();
                if (!name.isEmpty())
                    m_extras->bookmarks.push_back(Bookmark{name, m_cur.position()});
            } else {
                Problem("too many bookmarks");
            }
            m_destText.clear();
        }
        break;
    case Dest::ListOverride:
        // Number 0 means no list in ParaState, so it cannot name an override.
        if (parent == Dest::ListOverrideTable && m_overrideLs > 0)
            m_overrides[m_overrideLs] = m_overrideId;
        break;
    default:
        break;
    }
    // Text of a group goes out with the group's formatting.
    m_stack.pop_back();
    m_skipUnicode = 0;
    m_groupStart = false;
}

// Reads past the matching closing brace itself and pops the group, so Run never sees that brace. A
// reference to the group taken before the call is dead afterwards; ControlWord therefore returns
// right after each use.
void Parser::SkipGroup()
{
    // Skips to the end of the current group, which was just opened.
    int depth = 1;
    while (m_p < m_end) {
        unsigned char c = *m_p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                break;
        } else if (c == '\\' && m_p < m_end) {
            // Escaped braces and backslashes are stepped over as a pair, or they would upset the
            // depth count.
            if (*m_p == '{' || *m_p == '}' || *m_p == '\\') {
                ++m_p;
            } else if (m_end - m_p >= 3 && std::memcmp(m_p, "bin", 3) == 0) {
                // Binary data may hold braces, so its bytes are jumped over uncounted: after \bin5
                // and one optional space the next 5 bytes are passed, or fewer if the input ends
                // first.
                m_p += 3;
                long long n = 0;
                int digits = 0;
                while (m_p < m_end && *m_p >= '0' && *m_p <= '9' && digits < m_limits.maxDigits) {
                    n = n * 10 + (*m_p++ - '0');
                    ++digits;
                }
                if (m_p < m_end && *m_p == ' ')
                    ++m_p;
                m_p += std::min<long long>(n, m_end - m_p);
            }
        }
    }
    if (depth != 0)
        Problem("a group is not closed");
    m_stack.pop_back();
    m_skipUnicode = 0;
    m_groupStart = false;
}

// The current font's own page wins, with the default font standing in when none is chosen. A page
// of 0, or a font missing from the table, leaves the document's page.
int Parser::Codepage()
{
    const CharState& ch = G().ch;
    int f = ch.font >= 0 ? ch.font : m_defaultFont;
    auto it = m_fonts.find(f);
    if (it != m_fonts.end() && it->second.codepage)
        return it->second.codepage;
    return m_ansiCodepage;
}

// Finds or makes the decoder for a code page. Most go by a name built from the number, as 1251
// gives windows-1251; the four East Asian pages need names of their own. Returns null when Qt has
// no such decoder.
QStringDecoder* Parser::Decoder(int codepage)
{
    auto it = m_decoders.find(codepage);
    if (it == m_decoders.end()) {
        std::string name = "windows-" + std::to_string(codepage);
        if (codepage == 932)
            name = "Shift_JIS";
        else if (codepage == 936)
            name = "GBK";
        else if (codepage == 949)
            name = "EUC-KR";
        else if (codepage == 950)
            name = "Big5";
        auto dec = std::make_unique<QStringDecoder>(name.c_str());
        if (!dec->isValid())
            dec.reset();
        it = m_decoders.emplace(codepage, std::move(dec)).first;
    }
    return it->second.get();
}

// Decodes the gathered bytes in one go, since a character may take more than one. Without a
// decoder they are read as code page 1252 and a problem is noted, so the text is kept in some
// form.
void Parser::FlushRaw()
{
    if (m_raw.empty())
        return;
    QStringDecoder* dec = Decoder(m_rawCodepage);
    if (dec) {
        m_text += dec->decode(QByteArrayView(m_raw.data(), static_cast<qsizetype>(m_raw.size())));
    } else {
        Problem("code page " + std::to_string(m_rawCodepage) + " is not available");
        for (unsigned char b : m_raw)
            m_text += QChar(static_cast<char16_t>(CodePointFrom1252(b)));
    }
    m_raw.clear();
}

bool Parser::ConsumeUnicodeSkip()
{
    if (m_skipUnicode > 0) {
        --m_skipUnicode;
        return true;
    }
    return false;
}

// Takes one byte of literal or \'hh text and hands it to whatever the current destination
// collects.
void Parser::TextByte(unsigned char c)
{
    Group& g = G();
    switch (g.dest) {
    case Dest::Normal: {
        if (ConsumeUnicodeSkip())
            return;
        // The pending run belongs to the older formatting, so it goes out before a byte with
        // different formatting is added.
        if ((!m_text.isEmpty() || !m_raw.empty()) && !(m_textState == g.ch))
            FlushText();
        if (m_text.isEmpty() && m_raw.empty())
            m_textState = g.ch;
        int cp = Codepage();
        if (cp == 1252 || cp == 0 || c < 0x80) {
            FlushRaw();
            m_text += QChar(static_cast<char16_t>(CodePointFrom1252(c)));
        } else {
            // The gathered bytes can be decoded only with the page they were written in.
            if (!m_raw.empty() && m_rawCodepage != cp)
                FlushRaw();
            m_rawCodepage = cp;
            m_raw.push_back(static_cast<char>(c));
        }
        m_lastWasPar = false;
        return;
    }
    case Dest::FontTable:
        if (c == ';') {
            // Cached formats hold font names, and a format made before this entry would lack its
            // name.
            m_formatCache.clear();
            if (m_fontNumber >= 0) {
                // At the limit a known number may still be renamed; only new numbers are refused.
                if (static_cast<int>(m_fonts.size()) < m_limits.maxFonts || m_fonts.count(m_fontNumber))
                    m_fonts[m_fontNumber].name = QString::fromStdString(ToUtf8(m_destText)).trimmed();
                else
                    Problem("too many fonts");
            }
            m_destText.clear();
        } else if (m_destText.size() < 256) {
            m_destText.push_back(static_cast<char>(c));
        }
        return;
    case Dest::ColorTable:
        if (c == ';') {
            // Entries are numbered by their semicolons. In \colortbl;\red255\green0\blue0; the
            // first semicolon adds an invalid colour at index 0 and the second adds red at index
            // 1, so \cf1 gives red text.
            m_formatCache.clear();
            // An entry without components is the automatic colour.
            if (static_cast<int>(m_colors.size()) < m_limits.maxColors)
                m_colors.push_back(m_colorStarted ? QColor(m_red & 0xFF, m_green & 0xFF, m_blue & 0xFF) : QColor());
            else
                Problem("too many colours");
            m_colorStarted = false;
            m_red = m_green = m_blue = 0;
        }
        return;
    case Dest::StyleEntry:
        // The name ends at the semicolon; anything later in the entry is ignored.
        if (c == ';')
            m_styleNameDone = true;
        else if (!m_styleNameDone && m_destText.size() < 256)
            m_destText.push_back(static_cast<char>(c));
        return;
    case Dest::BookmarkStart:
        if (m_destText.size() < 256)
            m_destText.push_back(static_cast<char>(c));
        return;
    case Dest::Pict: {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        // Blanks and other characters that are not hex digits are passed over and leave a waiting
        // first digit in place.
        if (v < 0 || m_pict.tooLarge)
            return;
        // Two digits make a byte: 8 is kept as the nibble, then 9 gives 8 << 4 | 9, which is 0x89.
        if (m_pict.nibble < 0) {
            m_pict.nibble = v;
        } else {
            // Tested before the byte is added, so the data never grows past the limit.
            if (static_cast<size_t>(m_pict.data.size()) >= m_limits.maxPictureBytes) {
                m_pict.tooLarge = true;
                Problem("a picture is too large");
                return;
            }
            m_pict.data.append(static_cast<char>(m_pict.nibble << 4 | v));
            m_pict.nibble = -1;
        }
        return;
    }
    // The other destinations take their values from control words alone, so their text is dropped.
    default:
        return;
    }
}

void Parser::TextChar(QChar c)
{
    if (G().dest != Dest::Normal)
        return;
    if ((!m_text.isEmpty() || !m_raw.empty()) && !(m_textState == G().ch))
        FlushText();
    // Earlier bytes must be decoded first to keep the order of the text. Afterwards m_raw is
    // empty, so testing m_text alone shows whether a new run starts.
    FlushRaw();
    if (m_text.isEmpty())
        m_textState = G().ch;
    m_text += c;
    m_lastWasPar = false;
}

// Builds the Qt format for a character state, or returns the cached one. Apart from the size, only
// attributes that are switched on are set, so the rest stay at the document's defaults.
QTextCharFormat Parser::CharFormat(const CharState& ch)
{
    for (const CachedFormat& c : m_formatCache)
        if (c.state == ch)
            return c.format;
    QTextCharFormat f;
    int fontNo = ch.font >= 0 ? ch.font : m_defaultFont;
    auto it = m_fonts.find(fontNo);
    if (it != m_fonts.end() && !it->second.name.isEmpty())
        f.setFontFamilies(QStringList{it->second.name});
    // Kept between 1 and 1638 points; 24 half points give 12.
    f.setFontPointSize(std::clamp(ch.halfPoints, 2, 3276) / 2.0);
    if (ch.bold)
        f.setFontWeight(QFont::Bold);
    if (ch.italic)
        f.setFontItalic(true);
    if (ch.underline || ch.doubleUnderline)
        f.setFontUnderline(true);
    if (ch.doubleUnderline)
        f.setProperty(kDoubleUnderline, true);
    if (ch.strike)
        f.setFontStrikeOut(true);
    if (ch.hidden)
        f.setProperty(kHidden, true);
    if (ch.protect)
        f.setProperty(kProtected, true);
    if (ch.link)
        f.setProperty(kLink, true);
    // Index 0, an index past the table and an automatic entry all leave the foreground unset.
    if (ch.fg > 0 && ch.fg < static_cast<int>(m_colors.size()) && m_colors[ch.fg].isValid())
        f.setForeground(m_colors[ch.fg]);
    if (ch.bg > 0 && ch.bg < static_cast<int>(m_colors.size()) && m_colors[ch.bg].isValid())
        f.setBackground(m_colors[ch.bg]);
    if (ch.vert == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vert == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.charStyle >= 0)
        f.setProperty(kCharStyle, ch.charStyle);
    // Holds 16 formats, then overwrites them in turn. m_nextCache stays below 16, so it remains a
    // usable index even after the cache was emptied and has filled again.
    if (m_formatCache.size() < 16) {
        m_formatCache.push_back(CachedFormat{ch, f});
    } else {
        m_formatCache[m_nextCache] = CachedFormat{ch, f};
        m_nextCache = (m_nextCache + 1) % m_formatCache.size();
    }
    return f;
}

// Converts paragraph state to a Qt block format, with twips turned into pixels: \li720 becomes a
// margin of 48. Zero values are not set. List membership is not part of the result; ApplyParagraph
// sees to it.
QTextBlockFormat Parser::BlockFormat(const ParaState& p)
{
    QTextBlockFormat f;
    if (p.align == 1)
        f.setAlignment(Qt::AlignHCenter);
    else if (p.align == 2)
        f.setAlignment(Qt::AlignRight);
    else if (p.align == 3)
        f.setAlignment(Qt::AlignJustify);
    if (p.li)
        f.setLeftMargin(TwipsToPixels(p.li));
    if (p.ri)
        f.setRightMargin(TwipsToPixels(p.ri));
    if (p.fi)
        f.setTextIndent(TwipsToPixels(p.fi));
    if (p.sb)
        f.setTopMargin(TwipsToPixels(p.sb));
    if (p.sa)
        f.setBottomMargin(TwipsToPixels(p.sa));
    // With \slmult1 the value is in 240ths of a line, so \sl360 is 150 percent. Otherwise a
    // positive value is a minimum height and a negative one an exact height: \sl-240 fixes it at
    // 16 pixels.
    if (p.sl && p.slmult && p.sl > 0)
        f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0)
        f.setLineHeight(TwipsToPixels(p.sl), QTextBlockFormat::MinimumHeight);
    else if (p.sl < 0)
        f.setLineHeight(TwipsToPixels(-p.sl), QTextBlockFormat::FixedHeight);
    if (!p.tabs.empty())
        f.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
    if (p.keep)
        f.setProperty(kKeepTogether, true);
    if (p.keepNext)
        f.setProperty(kKeepNext, true);
    if (p.pageBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.style >= 0)
        f.setProperty(kParaStyle, p.style);
    return f;
}

// Brings the table state in line with the current paragraph: opens a table when the paragraph is
// marked as in one and none is open, and closes the open one when the mark is gone. Call it before
// EnsureCell and before anything is inserted.
void Parser::EnsureTable()
{
    const ParaState& para = G().para;
    if (para.intbl && !m_table) {
        // One column when no cell edges were given, and never more than the limit.
        int cols = std::clamp(static_cast<int>(m_cellx.size()), 1, m_limits.maxColumns);
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        if (!m_cellx.empty()) {
            QList<QTextLength> widths;
            int prev = 0;
            for (int i = 0; i < cols; ++i) {
                // Edges are turned into widths by subtracting the edge before: 1440 and 4320 give
                // 1440 and 2880 twips, or 96 and 192 pixels. An edge that does not advance still
                // gets 1 twip.
                int w = std::max(1, m_cellx[static_cast<size_t>(i)] - prev);
                prev = m_cellx[static_cast<size_t>(i)];
                widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(w)));
            }
            tf.setColumnWidthConstraints(widths);
        }
        // The empty block is removed only when the block before it is an ordinary paragraph; next
        // to another table it stays.
        QTextBlock previous = m_cur.block().previous();
        if (m_paragraphs > 0 && m_cur.block().length() <= 1 && m_cur.atBlockStart() && !m_cur.currentTable() &&
            previous.isValid() && !QTextCursor(previous).currentTable()) {
            // The table follows the paragraph before it; the empty paragraph
            // the paragraph mark opened would stand between them.
            m_cur.deletePreviousChar();
        }
        // Starts with a single row, since the number of rows is not known yet; EnsureCell appends
        // the others as they come.
        m_table = m_cur.insertTable(1, cols, tf);
        m_row = m_col = 0;
        m_rowPending = m_cellDone = false;
        m_cur = m_table->cellAt(0, 0).firstCursorPosition();
    } else if (!para.intbl && m_table) {
        CloseTable();
    }
}

// Carries out the move that an earlier \row or \cell only noted, and leaves the cursor in the cell
// where content now belongs. Does nothing outside a table or when no move is due.
void Parser::EnsureCell()
{
    if (!m_table)
        return;
    if (m_rowPending) {
        m_table->appendRows(1);
        ++m_row;
        m_col = 0;
        m_rowPending = false;
        m_cellDone = false;
        // A later row may define more cells than the first. The table is widened for it, up to the
        // limit, which adds the columns to the earlier rows as well.
        if (static_cast<int>(m_cellx.size()) > m_table->columns() && m_table->columns() < m_limits.maxColumns)
            m_table->appendColumns(std::min<int>(static_cast<int>(m_cellx.size()), m_limits.maxColumns) -
                                   m_table->columns());
        m_cur = m_table->cellAt(m_row, 0).firstCursorPosition();
    } else if (m_cellDone) {
        m_cellDone = false;
        // The row holds more cells than the table has columns, so one column is added at a time as
        // the content arrives.
        if (m_col >= m_table->columns()) {
            if (m_table->columns() < m_limits.maxColumns) {
                m_table->appendColumns(1);
            } else {
                // Cells past the limit are read into the last cell.
                Problem("a table row has too many cells");
                m_col = m_table->columns() - 1;
                m_cur = m_table->cellAt(m_row, m_col).lastCursorPosition();
                m_cur.insertBlock();
                return;
            }
        }
        m_cur = m_table->cellAt(m_row, m_col).firstCursorPosition();
    }
}

// Only forgets the table, which stays in the document. The cursor moves to the end, so that
// further text lands after it.
void Parser::CloseTable()
{
    if (!m_table)
        return;
    m_table = nullptr;
    m_cur.movePosition(QTextCursor::End);
}

// Inserts the pending run. Decoding comes first, because m_text may be empty while m_raw still
// holds bytes; the table steps come before the insertion, because they move the cursor.
void Parser::FlushText()
{
    FlushRaw();
    if (m_text.isEmpty())
        return;
    // The paragraph's place (in a table or not) is known once it has text.
    EnsureTable();
    EnsureCell();
    // Uses the formatting saved with the run: the current group may have changed its own since.
    m_cur.insertText(m_text, CharFormat(m_textState));
    m_text.clear();
}

// Gives the cursor's block its format and, when the paragraph is numbered or bulleted, joins it to
// a list. \ls takes precedence over old-style numbering.
void Parser::ApplyParagraph(QTextCursor& cursor, const ParaState& para)
{
    cursor.setBlockFormat(BlockFormat(para));
    std::pair<int, int> key{0, 0};
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    if (para.ls > 0) {
        // The level is part of the key, so each level of a list becomes a Qt list of its own.
        key = {para.ls, para.ilvl};
        auto ov = m_overrides.find(para.ls);
        // When the override table does not name this number, it is tried as the list id itself.
        int id = ov != m_overrides.end() ? ov->second : para.ls;
        for (const ListDef& d : m_listDefs) {
            if (d.id == id && !d.levels.empty()) {
                // A level the list does not define uses its last one: level 3 of a list with a
                // single definition takes index 0.
                size_t lvl = std::min<size_t>(static_cast<size_t>(std::max(0, para.ilvl)), d.levels.size() - 1);
                style = StyleOfNfc(d.levels[lvl].nfc);
                break;
            }
        }
    } else if (para.pnStyle >= 0) {
        // \ls numbers used as keys are above 0, so -1 cannot meet one of them.
        key = {-1, para.pnStyle};
        style = static_cast<QTextListFormat::Style>(para.pnStyle);
    } else {
        return;
    }
    auto it = m_lists.find(key);
    // Later paragraphs with the same key join the first one's list, which lets the numbering run
    // on. Once maxLists is reached, a paragraph that needs a new list keeps its text and format
    // but gets none.
    if (it != m_lists.end() && it->second) {
        it->second->add(cursor.block());
    } else if (static_cast<int>(m_lists.size()) < m_limits.maxLists) {
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(std::clamp(para.ilvl, 0, 8) + 1);
        m_lists[key] = cursor.createList(lf);
    }
}

// Ends the current block and opens the next. The table steps are repeated after the flush because
// an empty paragraph flushes nothing, yet may still have to open or close a table.
void Parser::EndParagraph()
{
    FlushText();
    EnsureTable();
    EnsureCell();
    ApplyParagraph(m_cur, G().para);
    // The new block starts without formatting; its own is set when it ends in turn.
    m_cur.insertBlock(QTextBlockFormat(), CharFormat(G().ch));
    ++m_paragraphs;
    m_lastWasPar = true;
}

// Formats the last paragraph of the cell and notes that the cell is complete, without moving the
// cursor.
void Parser::EndCell()
{
    FlushText();
    if (!G().para.intbl) {
        // A cell mark outside a table row still ends the paragraph.
        G().para.intbl = true;
    }
    EnsureTable();
    EnsureCell();
    if (!m_table)
        return;
    ApplyParagraph(m_cur, G().para);
    // Only counts. In a two-cell row the second \cell makes this 2, and the \row after it clears
    // m_cellDone, so no third column is added; content instead of \row would make EnsureCell add
    // one.
    ++m_col;
    m_cellDone = true;
    m_lastWasPar = false;
}

// Turns a finished style sheet entry into a NamedStyle. Without extras to fill, or for a skipped
// kind, only the collected name is cleared.
void Parser::FinishStyle()
{
    if (!m_extras || m_styleSkip) {
        m_destText.clear();
        return;
    }
    NamedStyle s = m_style;
    s.name = QString::fromStdString(ToUtf8(m_destText)).trimmed();
    // The entry's group started from default formatting, so its state now holds just what the
    // style itself sets.
    s.charFormat = CharFormat(G().ch);
    s.blockFormat = BlockFormat(G().para);
    m_destText.clear();
    if (static_cast<int>(m_extras->styles.size()) >= m_limits.maxStyles) {
        Problem("too many styles");
        return;
    }
    // A style without a name is dropped without a problem.
    if (!s.name.isEmpty())
        m_extras->styles.push_back(std::move(s));
}

// Checks the collected picture, decodes it, stores it as a document resource and inserts a
// reference at the cursor. A picture that is refused or unreadable leaves the text around it
// unchanged.
void Parser::FinishPicture()
{
    // Moved out and reset at once, so that no early return leaves old data for the next picture.
    PictState pict = std::move(m_pict);
    m_pict = PictState();
    if (pict.kind != PictState::Png && pict.kind != PictState::Jpeg) {
        if (pict.kind == PictState::Other)
            Problem("a picture of a kind other than PNG or JPEG is left out");
        return;
    }
    QImage image;
    {
        // The size comes from the header, before any pixel is decoded: a
        // picture whose owner refuses it takes no memory at all.
        QBuffer bytes(&pict.data);
        bytes.open(QIODevice::ReadOnly);
        QImageReader reader(&bytes, pict.kind == PictState::Png ? "PNG" : "JPG");
        // Data cut off at the size limit gets an invalid size, which takes the same path as an
        // unreadable header.
        const QSize size = pict.tooLarge ? QSize() : reader.size();
        if (!size.isValid()) {
            Problem("a picture could not be read");
            return;
        }
        // The callback is optional and is given the size in pixels. A refusal is counted but is
        // not a problem.
        if (m_limits.takePicture && !m_limits.takePicture(size.width(), size.height())) {
            ++m_result.picturesLeftOut;
            return;
        }
        if (!reader.read(&image)) {
            Problem("a picture could not be read");
            return;
        }
    }
    // Text read before the picture must stand before it, and the right cell must be open.
    FlushText();
    EnsureTable();
    EnsureCell();
    // The counter makes the name unique within the document. The inserted image finds its pixels
    // by this name, so it has to match the resource's.
    QString name = QStringLiteral("rtfpict:%1").arg(++m_pictures);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // The goal size wins, then \picw at 15 twips per pixel, then the image's own width. With a
    // goal of 1440 twips and a scale of 50 the width is 96 * 50 / 100 = 48 pixels.
    int gw = pict.goalW > 0 ? pict.goalW : (pict.picW > 0 ? pict.picW * 15 : image.width() * 15);
    int gh = pict.goalH > 0 ? pict.goalH : (pict.picH > 0 ? pict.picH * 15 : image.height() * 15);
    f.setWidth(TwipsToPixels(gw) * std::clamp(pict.scaleX, 1, 1000) / 100.0);
    f.setHeight(TwipsToPixels(gh) * std::clamp(pict.scaleY, 1, 1000) / 100.0);
    m_cur.insertImage(f);
    m_lastWasPar = false;
}

// Handles a backslash followed by a character that is not a letter. None of these clear
// m_groupStart here, so a word after \* can still choose the group's destination.
void Parser::ControlSymbol(unsigned char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // An escaped brace or backslash is ordinary text and goes wherever the destination sends
        // text.
        TextByte(c);
        return;
    case '*':
        // Only remembered here; ControlWord skips the group if it does not know the word that
        // follows.
        if (m_groupStart)
            m_starOnGroup = true;
        return;
    case '~':
        if (!ConsumeUnicodeSkip())
            TextChar(QChar(0x00A0));
        return;
    case '_':
        if (!ConsumeUnicodeSkip())
            TextChar(QChar(0x2011));
        return;
    // An optional hyphen is not shown, but it still counts as a fallback character.
    case '-':
        ConsumeUnicodeSkip();
        return;
    // A backslash before a line break means the same as \par.
    case '\r':
    case '\n':
        if (G().dest == Dest::Normal)
            EndParagraph();
        return;
    case '\t':
        TextChar(QChar('\t'));
        return;
    default:
        ConsumeUnicodeSkip();
        return;
    }
}

// Works in stages. The first word of a group may set its destination; words inside a special
// destination fill that destination's data and return; the remaining words change character or
// paragraph state or, in normal text, insert characters and end paragraphs, cells and rows.
void Parser::ControlWord(std::string_view word, bool hasParam, long long param)
{
    const auto& kws = Keywords();
    auto it = kws.find(word);
    Kw kw = it == kws.end() ? Kw::Unknown : it->second;
    const bool groupStart = m_groupStart;
    m_groupStart = false;
    // The range is symmetric, so negating the value later cannot overflow.
    const int n = static_cast<int>(std::clamp<long long>(param, -2147483647LL, 2147483647LL));
    // For switches: \b and \b1 turn bold on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    // Dead once SkipGroup has popped the group, which is why each branch that calls it returns at
    // once.
    Group& g = G();

    // Destinations.
    if (groupStart) {
        switch (kw) {
        case Kw::FontTbl: g.dest = Dest::FontTable; m_destText.clear(); return;
        case Kw::ColorTbl:
            g.dest = Dest::ColorTable;
            m_colors.clear();
            m_colorStarted = false;
            return;
        case Kw::StyleSheet: g.dest = Dest::StyleSheet; return;
        case Kw::ListTable: g.dest = Dest::ListTable; return;
        case Kw::ListOverrideTable: g.dest = Dest::ListOverrideTable; return;
        case Kw::List:
            if (g.dest == Dest::ListTable) {
                if (static_cast<int>(m_listDefs.size()) < m_limits.maxLists) {
                    g.dest = Dest::List;
                    // The new definition stays last in the vector while its group is read, and
                    // that is how the later words find it.
                    m_listDefs.emplace_back();
                } else {
                    Problem("too many lists");
                    SkipGroup();
                }
            } else {
                SkipGroup();
            }
            return;
        case Kw::ListLevel:
            // At most nine levels; a further one is skipped whole.
            if (g.dest == Dest::List && m_listDefs.back().levels.size() < 9) {
                g.dest = Dest::ListLevel;
                m_listDefs.back().levels.emplace_back();
            } else {
                SkipGroup();
            }
            return;
        case Kw::ListOverride:
            if (g.dest == Dest::ListOverrideTable) {
                g.dest = Dest::ListOverride;
                m_overrideLs = m_overrideId = 0;
            } else {
                SkipGroup();
            }
            return;
        case Kw::Pict:
            if (g.dest == Dest::Normal) {
                g.dest = Dest::Pict;
                m_pict = PictState();
            } else {
                SkipGroup();
            }
            return;
        case Kw::BkmkStart:
            if (g.dest == Dest::Normal) {
                g.dest = Dest::BookmarkStart;
                m_destText.clear();
            } else {
                SkipGroup();
            }
            return;
        case Kw::BkmkEnd:
        case Kw::SkipDest:
            SkipGroup();
            return;
        case Kw::Pn:
            if (g.dest == Dest::Normal) {
                g.dest = Dest::PnOld;
                // Decimal unless a later word of the group says otherwise.
                g.para.pnStyle = QTextListFormat::ListDecimal;
            } else {
                SkipGroup();
            }
            return;
        // The content is part of the document, so the group keeps its destination. Returning here
        // also keeps a starred \shppict from being skipped below.
        case Kw::ShpPict:
        case Kw::FldRslt:
            return;
        default:
            break;
        }
        // Tested before the star, since character style entries commonly start with \*\cs and
        // would otherwise be skipped as unknown.
        if (g.dest == Dest::StyleSheet) {
            // Each entry of the style sheet is a group.
            g.dest = Dest::StyleEntry;
            // The entry must not inherit formatting that was set before the style sheet.
            g.ch = CharState();
            g.para = ParaState();
            m_style = NamedStyle();
            m_styleSkip = false;
            m_styleNameDone = false;
            m_destText.clear();
            // Fall through: the word belongs to the entry.
        } else if (m_starOnGroup) {
            // An optional destination this reader does not know.
            SkipGroup();
            return;
        }
    } else if (kw == Kw::SkipDest || kw == Kw::BkmkEnd) {
        // A destination word inside a group's text is still its own group
        // for any reader; ignore the word itself.
        return;
    }

    // Only normal text and style entries go on to the formatting words below; the other
    // destinations return here.
    switch (g.dest) {
    case Dest::FontTable:
        // Stays in force for the words and the name that follow, until the next \f.
        if (kw == Kw::F)
            m_fontNumber = n;
        else if (kw == Kw::Fcharset && m_fontNumber >= 0) {
            if (static_cast<int>(m_fonts.size()) < m_limits.maxFonts || m_fonts.count(m_fontNumber))
                m_fonts[m_fontNumber].codepage = CharsetCodepage(n);
        } else if (kw == Kw::Cpg && m_fontNumber >= 0) {
            if (static_cast<int>(m_fonts.size()) < m_limits.maxFonts || m_fonts.count(m_fontNumber))
                m_fonts[m_fontNumber].codepage = n;
        }
        return;
    case Dest::ColorTable:
        if (kw == Kw::Red)
            m_red = n, m_colorStarted = true;
        else if (kw == Kw::Green)
            m_green = n, m_colorStarted = true;
        else if (kw == Kw::Blue)
            m_blue = n, m_colorStarted = true;
        return;
    case Dest::List:
        if (kw == Kw::Listid)
            m_listDefs.back().id = n;
        return;
    case Dest::ListLevel:
        // A list table opened again inside a level starts a list of its own,
        // which has no level yet when its group closes back into this one.
        if (kw == Kw::Levelnfc && !m_listDefs.back().levels.empty())
            m_listDefs.back().levels.back().nfc = n;
        return;
    case Dest::ListOverride:
        if (kw == Kw::Listid)
            m_overrideId = n;
        else if (kw == Kw::Ls)
            m_overrideLs = n;
        return;
    case Dest::PnOld:
        switch (kw) {
        case Kw::PnLvlBlt: g.para.pnStyle = QTextListFormat::ListDisc; break;
        case Kw::PnDec: g.para.pnStyle = QTextListFormat::ListDecimal; break;
        case Kw::PnUcrm: g.para.pnStyle = QTextListFormat::ListUpperRoman; break;
        case Kw::PnLcrm: g.para.pnStyle = QTextListFormat::ListLowerRoman; break;
        case Kw::PnUcltr: g.para.pnStyle = QTextListFormat::ListUpperAlpha; break;
        case Kw::PnLcltr: g.para.pnStyle = QTextListFormat::ListLowerAlpha; break;
        default: break;
        }
        // The numbering belongs to the paragraph around the group.
        if (m_stack.size() >= 2)
            m_stack[m_stack.size() - 2].para.pnStyle = g.para.pnStyle;
        return;
    case Dest::Pict:
        switch (kw) {
        case Kw::PngBlip: m_pict.kind = PictState::Png; break;
        case Kw::JpegBlip: m_pict.kind = PictState::Jpeg; break;
        // Does not replace PNG or JPEG once seen, whereas those two replace Other, so the order of
        // the words does not matter.
        case Kw::OtherBlip:
            if (m_pict.kind == PictState::None)
                m_pict.kind = PictState::Other;
            break;
        case Kw::PicW: m_pict.picW = n; break;
        case Kw::PicH: m_pict.picH = n; break;
        case Kw::PicWGoal: m_pict.goalW = n; break;
        case Kw::PicHGoal: m_pict.goalH = n; break;
        case Kw::PicScaleX: m_pict.scaleX = n; break;
        case Kw::PicScaleY: m_pict.scaleY = n; break;
        default: break;
        }
        return;
    case Dest::StyleEntry:
        if (kw == Kw::S) {
            m_style.paragraph = true;
            m_style.number = n;
            return;
        }
        // Inside an entry \cs gives the style's own number, while in normal text it applies a
        // style to the run.
        if (kw == Kw::Cs) {
            m_style.paragraph = false;
            m_style.number = n;
            return;
        }
        if (kw == Kw::Ds || kw == Kw::Ts) {
            m_styleSkip = true;
            return;
        }
        break; // formatting of the style itself
    case Dest::Normal:
        break;
    default:
        return;
    }

    CharState& ch = g.ch;
    ParaState& para = g.para;
    switch (kw) {
    case Kw::Rtf:
    case Kw::Unknown:
        ConsumeUnicodeSkip();
        return;
    case Kw::Ansicpg:
        // A missing or zero page means 1252.
        m_ansiCodepage = n > 0 ? n : 1252;
        return;
    case Kw::Deff:
        m_defaultFont = n;
        return;
    case Kw::Uc:
        g.uc = std::clamp(n, 0, 16);
        return;
    case Kw::U: {
        int v = n < 0 ? n + 65536 : n;
        TextChar(QChar(static_cast<char16_t>(v & 0xFFFF)));
        // Set after the character itself, so that only what follows it is dropped.
        m_skipUnicode = g.uc;
        return;
    }
    case Kw::F: ch.font = n; return;
    case Kw::Plain: {
        ch = CharState();
        return;
    }
    case Kw::Fs: ch.halfPoints = n > 0 ? n : 24; return;
    case Kw::B: ch.bold = on; return;
    case Kw::I: ch.italic = on; return;
    case Kw::Ul: ch.underline = on; if (!on) ch.doubleUnderline = false; return;
    case Kw::UlNone: ch.underline = ch.doubleUnderline = false; return;
    case Kw::Uldb: ch.doubleUnderline = on; return;
    case Kw::Strike: ch.strike = on; return;
    case Kw::V: ch.hidden = on; return;
    case Kw::Protect: ch.protect = on; return;
    case Kw::Link: ch.link = on; return;
    case Kw::Cf:
    case Kw::Cb:
        // The index is stored even when it is out of range; CharFormat then leaves the colour
        // automatic.
        if (n < 0 || (n > 0 && n >= static_cast<int>(m_colors.size())))
            Problem("a colour index is out of range");
        (kw == Kw::Cf ? ch.fg : ch.bg) = n;
        return;
    case Kw::Super: ch.vert = on ? 1 : 0; return;
    case Kw::Sub: ch.vert = on ? 2 : 0; return;
    case Kw::NoSuperSub: ch.vert = 0; return;
    case Kw::Cs: ch.charStyle = n; return;
    // Also clears the table mark and the list, so text after \pard without a new \intbl closes an
    // open table.
    case Kw::Pard: {
        para = ParaState();
        return;
    }
    case Kw::Ql: para.align = 0; return;
    case Kw::Qc: para.align = 1; return;
    case Kw::Qr: para.align = 2; return;
    case Kw::Qj: para.align = 3; return;
    case Kw::Li: para.li = n; return;
    case Kw::Ri: para.ri = n; return;
    case Kw::Fi: para.fi = n; return;
    case Kw::Sb: para.sb = n; return;
    case Kw::Sa: para.sa = n; return;
    case Kw::Sl: para.sl = n; return;
    case Kw::SlMult: para.slmult = on; return;
    case Kw::Intbl: para.intbl = on; return;
    // Any nesting depth above 0 counts as being in the one open table; nested tables are not built
    // separately.
    case Kw::Itap: para.intbl = n > 0; return;
    case Kw::Tqr: para.nextTabType = QTextOption::RightTab; return;
    case Kw::Tqc: para.nextTabType = QTextOption::CenterTab; return;
    case Kw::Tqdec: para.nextTabType = QTextOption::DelimiterTab; return;
    case Kw::Tx:
        if (para.tabs.size() < 64) {
            // A decimal tab becomes Qt's delimiter tab, aligned on the full stop.
            QTextOption::Tab tab(TwipsToPixels(n), para.nextTabType,
                                 para.nextTabType == QTextOption::DelimiterTab ? QChar('.') : QChar());
            para.tabs.push_back(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        return;
    case Kw::Keep: para.keep = on; return;
    case Kw::Keepn: para.keepNext = on; return;
    case Kw::Pagebb: para.pageBefore = on; return;
    case Kw::S: para.style = n; return;
    case Kw::Ls: para.ls = n; return;
    case Kw::Ilvl: para.ilvl = std::clamp(n, 0, 8); return;
    case Kw::Trowd:
        // The edges start afresh for each row definition; EnsureTable or EnsureCell reads them
        // when the table or row is made.
        m_cellx.clear();
        return;
    case Kw::Cellx:
        if (static_cast<int>(m_cellx.size()) < m_limits.maxColumns)
            m_cellx.push_back(n);
        return;
    default:
        break;
    }
    // Style entries get this far for their formatting, but they hold no text of the document.
    if (g.dest != Dest::Normal)
        return;
    if (ConsumeUnicodeSkip())
        return;
    switch (kw) {
    case Kw::Par:
    case Kw::Sect:
    // Nested cells and rows become plain paragraphs inside the outer cell.
    case Kw::NestRow:
    case Kw::NestCell:
        EndParagraph();
        return;
    case Kw::Page:
        EndParagraph();
        {
            QTextBlockFormat bf;
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_cur.mergeBlockFormat(bf);
        }
        return;
    case Kw::Cell:
        EndCell();
        return;
    case Kw::Row:
        // Text still pending belongs to the row that ends here, so it goes out before the next row
        // is noted as due.
        FlushText();
        if (m_table) {
            m_rowPending = true;
            m_cellDone = false;
        }
        m_lastWasPar = false;
        return;
    // U+2028 is Qt's line break within a paragraph.
    case Kw::Line: TextChar(QChar(0x2028)); return;
    case Kw::Tab: TextChar(QChar('\t')); return;
    case Kw::Emdash: TextChar(QChar(0x2014)); return;
    case Kw::Endash: TextChar(QChar(0x2013)); return;
    case Kw::Bullet: TextChar(QChar(0x2022)); return;
    case Kw::Lquote: TextChar(QChar(0x2018)); return;
    case Kw::Rquote: TextChar(QChar(0x2019)); return;
    case Kw::Ldblquote: TextChar(QChar(0x201C)); return;
    case Kw::Rdblquote: TextChar(QChar(0x201D)); return;
    case Kw::Emspace: TextChar(QChar(0x2003)); return;
    case Kw::Enspace: TextChar(QChar(0x2002)); return;
    case Kw::Qmspace: TextChar(QChar(0x2005)); return;
    case Kw::Zwj: TextChar(QChar(0x200D)); return;
    case Kw::Zwnj: TextChar(QChar(0x200C)); return;
    default:
        return;
    }
}

// Clears the document, deals with input that is not RTF, then reads byte by byte until the outer
// group closes or the data ends. Groups left open are closed the way a brace would close them, and
// the last paragraph and the default font are settled at the end.
RtfReadResult Parser::Run()
{
    m_doc->clear();
    const QFont originalDefault = m_doc->defaultFont();
    m_cur = QTextCursor(m_doc);
    // Skip leading white space (and a byte-order mark some tools add).
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\r' || *m_p == '\n' || *m_p == '\t'))
        ++m_p;
    if (m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
        m_p += 3;
    if (m_end - m_p < 5 || std::memcmp(m_p, "{\\rtf", 5) != 0) {
        // An empty document may come as a lone paragraph mark.
        const unsigned char* q = m_p;
        while (q < m_end && (*q == '\r' || *q == '\n' || *q == 0))
            ++q;
        if (q == m_end)
            return m_result;
        // Not RTF: shown as plain text.
        Problem("not an RTF document");
        QString text;
        // Reads up to the first zero byte, one character per byte.
        for (const unsigned char* q = m_p; q < m_end && *q; ++q)
            text += QChar(static_cast<char16_t>(CodePointFrom1252(*q)));
        // Pairs are replaced first; otherwise each would turn into two line breaks. Qt starts a
        // new paragraph at each \n it inserts.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QChar('\r'), QChar('\n'));
        m_cur.insertText(text);
        return m_result;
    }

    int overflow = 0; // groups below the depth limit, read as plain groups
    bool ended = false;
    while (m_p < m_end && !ended) {
        unsigned char c = *m_p++;
        switch (c) {
        case '{':
            if (static_cast<int>(m_stack.size()) >= m_limits.maxDepth) {
                Problem("groups are nested too deeply");
                // While this is above 0, words and text are not passed on; braces are still
                // counted, so that reading resumes at the right level.
                ++overflow;
                break;
            }
            PushGroup();
            break;
        case '}':
            if (overflow > 0) {
                --overflow;
                break;
            }
            if (m_stack.empty()) {
                ended = true;
                break;
            }
            // Must come before the pop, since FlushText asks the closing group whether its
            // paragraph is in a table.
            FlushText();
            if (m_stack.size() == 1)
                m_lastPara = G().para;
            PopGroup();
            if (m_stack.empty())
                ended = true;
            break;
        case '\\': {
            if (m_stack.empty()) {
                Problem("text after the end of the document");
                ended = true;
                break;
            }
            if (m_p >= m_end) {
                Problem("the document ends inside a control word");
                break;
            }
            unsigned char d = *m_p;
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const unsigned char* w = m_p;
                while (m_p < m_end && ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')))
                    ++m_p;
                size_t len = static_cast<size_t>(m_p - w);
                if (static_cast<int>(len) > m_limits.maxWordLength) {
                    Problem("a control word is too long");
                    len = 0; // never matches a known word
                }
                bool neg = false, hasParam = false;
                long long param = 0;
                // A minus sign belongs to the word only when a digit follows; otherwise it stays
                // as text.
                if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && m_p[1] >= '0' && m_p[1] <= '9') {
                    neg = true;
                    ++m_p;
                }
                int digits = 0;
                // Digits past the limit are read but not added, so the number cannot overflow and
                // its tail does not show up as text.
                while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
                    if (digits < m_limits.maxDigits)
                        param = param * 10 + (*m_p - '0');
                    else if (digits == m_limits.maxDigits)
                        Problem("a number is too long");
                    ++digits;
                    ++m_p;
                    hasParam = true;
                }
                if (neg)
                    param = -param;
                // One space ends the word and belongs to it; a second space is text.
                if (m_p < m_end && *m_p == ' ')
                    ++m_p;
                std::string_view word(reinterpret_cast<const char*>(w), len);
                if (word == "bin") {
                    // Binary data: skipped, never read as text.
                    long long skip = std::clamp<long long>(param, 0, m_end - m_p);
                    m_p += skip;
                    break;
                }
                // An overlong word is passed as a question mark, which is not in the table, so it
                // takes the path of an unknown word.
                if (overflow == 0)
                    ControlWord(len ? word : std::string_view("?"), hasParam, param);
            } else if (d == '\'') {
                ++m_p;
                // Up to two hex digits: \'e9 gives 14 * 16 + 9 = 233. A single digit followed by
                // something else is taken by itself, and with no digit at all nothing is added.
                int v = 0, got = 0;
                while (got < 2 && m_p < m_end) {
                    unsigned char h = *m_p;
                    int x = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                             : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                    if (x < 0)
                        break;
                    v = v * 16 + x;
                    ++got;
                    ++m_p;
                }
                // Content has begun, so a later word can no longer choose the group's destination.
                m_groupStart = false;
                if (overflow == 0 && got)
                    TextByte(static_cast<unsigned char>(v));
            } else {
                ++m_p;
                if (overflow == 0)
                    ControlSymbol(d);
            }
            break;
        }
        // Bare line breaks only wrap the source and are not text.
        case '\r':
        case '\n':
            break;
        case 0:
            // A terminating zero (older callers add one) ends the data.
            if (m_stack.empty())
                ended = true;
            else
                m_groupStart = false;
            break;
        default:
            if (m_stack.empty()) {
                ended = true;
                break;
            }
            m_groupStart = false;
            if (overflow == 0)
                TextByte(c);
            break;
        }
    }
    if (!m_stack.empty()) {
        Problem("the document ends before its last group is closed");
        // Done while the innermost group is still there to supply the paragraph state; the pops
        // that follow finish open pictures, styles and bookmarks as usual.
        FlushText();
        m_lastPara = G().para;
        while (!m_stack.empty())
            PopGroup();
    }
    FlushText();
    if (m_table)
        CloseTable();
    // EndParagraph has already opened a block after the last mark. It is removed only if it is
    // still empty and nothing came after the mark; otherwise it holds the last, unmarked
    // paragraph, which still needs its format.
    if (m_lastWasPar && m_cur.block().length() <= 1 && m_paragraphs > 0 && !m_cur.currentTable()) {
        // The mark that ends the last paragraph makes no paragraph of its own.
        m_cur.deletePreviousChar();
    } else {
        ApplyParagraph(m_cur, m_lastPara);
    }
    // The document's default font is the one it names.
    auto deff = m_fonts.find(m_defaultFont);
    if (deff != m_fonts.end() && !deff->second.name.isEmpty()) {
        // Only the family is replaced; size and other attributes stay as the document had them.
        QFont f = originalDefault;
        f.setFamilies(QStringList{deff->second.name});
        m_doc->setDefaultFont(f);
    }
    // A document just read does not count as changed by the user.
    m_doc->setModified(false);
    return m_result;
}

} // namespace

// Replaces the content of doc, and of extras when given, with what the RTF holds. The result tells
// whether there were problems; even then doc holds whatever could be read.
RtfReadResult RtfReader::Read(const char* data, size_t size, QTextDocument* doc, DocumentExtras* extras,
                              const RtfLimits& limits)
{
    // Emptied before parsing, so nothing from an earlier document is left, whatever the input.
    if (extras)
        *extras = DocumentExtras();
    // Reading is not an edit the user could undo.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // Null data is read as empty input, whatever size says.
    Parser parser(data ? data : "", data ? size : 0, doc, extras, limits);
    RtfReadResult result = parser.Run();
    // Restores the caller's setting instead of simply switching undo on.
    doc->setUndoRedoEnabled(undo);
    return result;
}

} // namespace platform::richtext
