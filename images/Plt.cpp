/*
 * Draws HP-GL plotter text through GDI. Load takes the whole file into m_text; Draw and
 * DrawsAnything each run a fresh Interpreter over it, the first with a DC, the second without one,
 * just to learn whether something would be drawn. Run reads a two-letter mnemonic at pos and
 * leaves its numbers to Param or Coordinates, which move pos on. Positions go to the DC as
 * unscaled plotter units, so Draw must set up the mapping before the run.
 */
#include "images/Plt.h"
#include "images/PictureProblems.h"

#include "store/AppFile.h"

#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/WindowApi.h"

#include <cmath>
#include <cstring>
#include <set>

IMPLEMENT_DYNAMIC(CPlt, CObject)

namespace {

constexpr char kEtx = 0x03;

// Steps through list two characters at a time, so a list must have an even length: with an odd one
// the step would jump over the terminating zero.
bool OneOf(const char* list, const char* mnemonic)
{
    for (const char* p = list; *p; p += 2)
        if (p[0] == mnemonic[0] && p[1] == mnemonic[1])
            return true;
    return false;
}

// The literals join into one list of pairs; the first ends in half a pair, and RR is completed by
// the R that opens the second. An edit must keep the pairs aligned.
const char* const kNoEffect = "ARCIDIEAEREWFTIMINIPIWLTOHOPOWPTRAROR"
                              "RSCSISLSMSRTLUCVSWGXTYT"
                              "ASBFBLCMCTCVDLDSDVECEPESFPFRFSGCGMGPICIVOBOGOTPCPG";
const char* const kLabels = "LBCACSDTSASS";

// Pen 0 gives white, which does not show on the page Draw has filled white; 1, 4 and numbers past
// 5 give black.
COLORREF PenColour(int pen)
{
    switch (pen) {
    case 0: return RGB(255, 255, 255);
    case 2: return RGB(255, 0, 0);
    case 3: return RGB(0, 0, 255);
    case 5: return RGB(0, 255, 0);
    default: return RGB(0, 0, 0);
    }
}

// Interprets the text onto a drawing context; without one it only finds
// out whether the text draws anything (drawn), and stops there.
class Interpreter {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the run.
    Interpreter(const std::string& text, CDC* dc)
        : t(text), len(text.size()), dc(dc)
    {
    }

    void Run();

private:
    char At(size_t i) const { return i < len ? t[i] : '\0'; }

    // A decimal parameter from a window of at most 8 characters, ended by
    // ',' or ';' (the fraction is cut off). *sep receives the separator, 0
    // when the window had none.
    int Param(char* sep)
    {
        // The window keeps value within 8 digits, so it cannot overflow. "-12.7," gives -12 with
        // sep ',' and pos after the comma: the digits stop at the '.', but pos goes on from the
        // separator at k. Without a separator pos moves to the window's end.
        size_t end = std::min(pos + 8, len);
        size_t k = pos;
        while (k < end && t[k] != ',' && t[k] != ';')
            ++k;
        long value = 0;
        bool negative = false;
        size_t i = pos;
        while (i < k && t[i] == ' ')
            ++i;
        if (i < k && (t[i] == '-' || t[i] == '+'))
            negative = t[i++] == '-';
        while (i < k && t[i] >= '0' && t[i] <= '9')
            value = value * 10 + (t[i++] - '0');
        *sep = k < end ? t[k] : '\0';
        pos = k < end ? k + 1 : end;
        return static_cast<int>(negative ? -value : value);
    }

    // Expects pos on a mnemonic. Callers that have already read past theirs take 2 off pos first,
    // which cancels the step here.
    void ToNextLetter()
    {
        pos += 2;
        while (pos < len && !std::isalpha(static_cast<unsigned char>(t[pos])))
            ++pos;
    }

    // Reads x,y pairs for as long as a comma follows, and a ';' straight away means no pairs. A
    // first number without a comma after it ends the list and leaves the position as it was.
    void Coordinates(bool draw)
    {
        if (At(pos) == ';') {
            ++pos;
            return;
        }
        for (;;) {
            size_t before = pos;
            char sep = 0;
            int a = Param(&sep);
            if (sep != ',')
                return;
            int b = Param(&sep);
            // Plotter y grows upwards and window y downwards, hence the flip. With pageHeight
            // 11042, "PA100,200;" gives x = 100, y = 10842; a following "PR10,50;" gives x = 110,
            // y = 10792.
            if (absolute) {
                x = a;
                y = pageHeight - b;
            } else {
                x += a;
                y -= b;
            }
            if (draw && penDown)
                LineTo(x, y);
            else
                MoveTo(x, y);
            if (sep != ',' || pos == before)
                return;
        }
    }

    void LineTo(int toX, int toY)
    {
        // Set even without a DC, as this is what DrawsAnything looks for; moves do not count.
        drawn = true;
        if (dc)
            dc->LineTo(toX, toY);
    }

    void MoveTo(int toX, int toY)
    {
        if (dc)
            dc->MoveTo(toX, toY);
    }

    void SelectPen(int pen)
    {
        if (!dc)
            return;
        CPen* fresh = new CPen;
        if (!fresh->CreatePen(PS_SOLID, 1, PenColour(pen))) {
            delete fresh;
            AfxMessageBox("Create Pen Failed", MB_ICONEXCLAMATION);
            return;
        }
        // The new pen goes in before the old one is deleted, since GDI does not delete a pen that
        // is still selected. If creating it fails, the old pen stays in use.
        dc->SelectObject(fresh);
        delete current;
        current = fresh;
        dc->SetTextColor(PenColour(pen));
    }

    const std::string& t;
    size_t len;
    CDC* dc;

public:
    size_t pos = 0;
    // The position in window units, with y already flipped.
    int x = 0, y = 0;
    bool penDown = false;
    bool absolute = true;
    int pageHeight = 11042;
    bool drawn = false;
    // The pen selected last, owned here; Draw deletes it after the run.
    CPen* current = nullptr;
    CPen* original = nullptr;
};

void Interpreter::Run()
{
    while (pos < len && (dc || !drawn)) {
        char c = t[pos];
        if (c == '\0' || c == 0x1A)
            return;
        if (c == '\n' || c == '\r') {
            char other = c == '\n' ? '\r' : '\n';
            ++pos;
            if (At(pos) == other)
                ++pos;
            continue;
        }
        if (c == ' ') {
            ++pos;
            continue;
        }
        if (c == 0x1B) {
            ++pos;
            if (At(pos) == '.') {
                ++pos;
                char d = At(pos);
                // strchr also finds the terminating zero, so d is tested as well, for text that
                // ends after "ESC.". The first group has no parameters; the second is passed over
                // up to its ':'.
                if (std::strchr("()BEJKLORYZ", d) && d) {
                    ++pos;
                } else if (std::strchr("@HIMN", d) && d) {
                    while (pos < len && t[pos] != ':')
                        ++pos;
                    if (pos < len)
                        ++pos;
                }
            }
            continue;
        }
        // At gives 0 past the end, so a lone last letter matches no mnemonic.
        const char mnemonic[2] = {c, At(pos + 1)};
        char sep = 0;
        if (mnemonic[0] == 'P' && mnemonic[1] == 'A') {
            absolute = true;
            pos += 2;
            Coordinates(true);
        } else if (mnemonic[0] == 'P' && mnemonic[1] == 'R') {
            absolute = false;
            pos += 2;
            Coordinates(true);
        } else if (mnemonic[0] == 'P' && mnemonic[1] == 'U') {
            penDown = false;
            pos += 2;
            Coordinates(false);
        } else if (mnemonic[0] == 'P' && mnemonic[1] == 'D') {
            // Brings the DC's position to x, y, so that a pen lowered before any coordinates
            // starts its line from the interpreter's own 0, 0.
            if (!penDown) {
                MoveTo(x, y);
                penDown = true;
            }
            pos += 2;
            Coordinates(true);
        } else if (mnemonic[0] == 'S' && mnemonic[1] == 'P') {
            pos += 2;
            // "SP;" without a number counts as pen 0.
            int pen = At(pos) == ';' ? 0 : Param(&sep);
            pos -= 2; // ToNextLetter passes two characters first
            SelectPen(pen);
            ToNextLetter();
        } else if (mnemonic[0] == 'P' && mnemonic[1] == 'S') {
            pos += 2;
            int n = Param(&sep);
            // The window and pageHeight change together, so that the flipped coordinates that
            // follow still fill the target. What is already drawn keeps the earlier scale.
            if (n >= 0 && n <= 3) {
                if (dc)
                    dc->SetWindowExt(16640, 11043);
                pageHeight = 11042;
            } else {
                if (dc)
                    dc->SetWindowExt(11040, 7965);
                pageHeight = 7964;
            }
            if (sep == ',')
                Param(&sep);
            pos -= 2;
            ToNextLetter();
        } else if (OneOf(kLabels, mnemonic)) {
            pos += 2;
            size_t end = pos;
            // A label is taken raw up to ETX, so a ';' or a letter in it is text, not a command.
            // If no ETX follows, the rest of the file is the label.
            while (end < len && t[end] != kEtx)
                ++end;
            CString text(t.data() + pos, static_cast<int>(end - pos));
            if (!text.IsEmpty())
                drawn = true;
            if (dc)
                dc->TextOut(x, y, text);
            pos = end < len ? end + 1 : end;
            // Coordinates after a label move without drawing until the next PD.
            penDown = false;
        } else if (mnemonic[0] == 'A' && mnemonic[1] == 'A') {
            pos += 2;
            int cx = Param(&sep);
            int cy = pageHeight - Param(&sep);
            int sweep = Param(&sep);
            if (penDown) {
                // Only a full turn is drawn: the radius is the distance from the position to the
                // centre, and GDI's Arc draws the whole ellipse when its start and end points are
                // equal. "PA300,400;PD;AA0,0,360;" has dx = 300, dy = -400 and so r = 500.
                if (sweep == 360 || sweep == -360) {
                    double dx = x - cx, dy = y - cy;
                    int r = static_cast<int>(std::sqrt(dx * dx + dy * dy));
                    drawn = true;
                    if (dc)
                        dc->Arc(cx - r, cy - r, cx + r, cy + r, x, y, x, y);
                } else if (dc) {
                    MessageBeep(0xFFFFFFFF);
                }
            }
            pos -= 2;
            ToNextLetter();
        } else if (mnemonic[0] == 'D' && mnemonic[1] == 'F') {
            absolute = true;
            ToNextLetter();
        } else if (OneOf(kNoEffect, mnemonic)) {
            ToNextLetter();
        } else if ((mnemonic[0] == 'C' && mnemonic[1] == 'P') || (mnemonic[0] == 'D' && mnemonic[1] == 'R')) {
            while (pos < len && t[pos] != ';')
                ++pos;
            if (pos < len)
                ++pos;
        } else {
            // Anything else: passed over up to and including the next ';'.
            size_t semi = t.find(';', pos);
            // With no ';' left there is no point to resume from, so the run ends.
            if (semi == std::string::npos)
                return;
            pos = semi + 1;
        }
    }
}

} // namespace

CPlt::CPlt() = default;

CPlt::~CPlt()
{
    Free();
}

// m_pStore and the display options stay, so the object can load again with the same settings.
void CPlt::Free()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_bLoaded = FALSE;
    m_szPath[0] = '\0';
}

// pszPath must not be m_szPath itself, as Free empties that first. After a failure nothing is
// loaded, but m_szPath holds the new path.
BOOL CPlt::Load(const char* pszPath)
{
    Free();
    // Copies at most 255 characters; the last byte is never written and stays the terminating
    // zero.
    std::strncpy(m_szPath, pszPath, sizeof m_szPath - 1);
    // From the course when the file was imported into it, else the disk.
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    DWORD size = file.GetLength();
    // An empty file holds no drawing: it is no plotter picture.
    if (size == 0) {
        file.Close();
        return FALSE;
    }
    if (size > kMaxFileSize) {
        file.Close();
        images::TellPictureProblem("Can't allocate RAM PLT data", MB_ICONSTOP);
        return FALSE;
    }
    std::string text(size, '\0');
    UINT got = size ? file.Read(text.data(), size) : 0;
    file.Close();
    // The text goes into m_text only when read in full, so a short read never leaves part of a
    // drawing behind.
    if (got < size)
        return FALSE;
    m_text.swap(text);
    m_bLoaded = TRUE;
    return TRUE;
}

// Scans the text anew on each call, up to the first thing drawn.
BOOL CPlt::DrawsAnything() const
{
    if (!m_bLoaded)
        return FALSE;
    Interpreter run(m_text, nullptr);
    run.Run();
    return run.drawn ? TRUE : FALSE;
}

// TRUE means that the page was painted, even if the text drew nothing on it.
BOOL CPlt::Draw(CDC* pDC, int left, int top, int right, int bottom)
{
    if (!m_bLoaded || !pDC || !pDC->GetSafeHdc())
        return FALSE;
    CRect target(left, top, right, bottom);
    CBrush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    // Filled before the mapping changes, as target is in the caller's coordinates.
    pDC->FillRect(&target, &white);
    pDC->MoveTo(0, 0);
    int saved = pDC->SaveDC();
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->SetBkMode(TRANSPARENT);
    // Must come before the extents, which GDI ignores in the fixed mapping modes. On a target 832
    // pixels wide, 16640 units make 20 to a pixel, so x = 8320 lands 416 pixels from the left
    // edge.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportOrg(left, top);
    pDC->SetViewportExt(right - left, bottom - top);
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(16640, 11042);

    CFont font;
    font.CreateFont(8, 0, 0, 0, 700, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    CFont* oldFont = pDC->SelectObject(&font);
    pDC->SetTextColor(RGB(0, 0, 0));

    Interpreter run(m_text, pDC);
    CPen* black = new CPen;
    if (black->CreatePen(PS_SOLID, 1, RGB(0, 0, 0))) {
        run.original = pDC->SelectObject(black);
        run.current = black;
    } else {
        delete black;
        AfxMessageBox("Create Pen Failed", MB_ICONEXCLAMATION);
    }
    run.Run();

    // Puts the caller's mapping, pen and font back; only then is the last pen out of the DC and
    // can be deleted.
    pDC->RestoreDC(saved);
    if (oldFont)
        pDC->SelectObject(oldFont);
    delete run.current;
    return TRUE;
}
