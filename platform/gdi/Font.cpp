/*
 * Turns logical font descriptions into Qt fonts and hands the results out as GDI font objects. The
 * CFont creators and the handle-level CreateFontIndirect all end in CFont::CreateFontIndirect,
 * which builds the QFont once and keeps it in a FontRecord beside its LOGFONT. Drawing code then
 * gets the finished font back through FontFromHandle. The installed-family list is shared by all
 * conversions and is read at the first lookup, so a QGuiApplication must exist by then.
 */
#include "platform/gdi/Font.h"

#include "platform/gdi/GdiInternal.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

using namespace platform;

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

namespace platform {

namespace {

// Matches without regard to case, since both the stored names and the query are lowered. The lock
// covers loading as well as lookup, so two threads cannot fill the set together. Families
// installed after the first call are not seen.
bool FamilyInstalled(const QString& family)
{
    static std::mutex m;
    static std::set<QString> installed;
    static bool loaded = false;
    std::lock_guard<std::mutex> lock(m);
    if (!loaded) {
        for (const QString& f : QFontDatabase::families()) installed.insert(f.toLower());
        loaded = true;
    }
    return installed.count(family.toLower()) != 0;
}

} // namespace

// Tries the substitution table first, then the requested name if installed, then a generic choice
// from the family and pitch bits. A table match ends the search: "Arial Narrow" gives Liberation
// Sans Narrow, or Liberation Sans where the narrow family is absent.
QString MapFaceName(const char* face, BYTE pitchAndFamily)
{
    static const struct {
        const char* face;
        const char* free;
    } table[] = {
        {"arial", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"helv", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"verdana", "Liberation Sans"},
        {"segoe ui", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"tms rmn", "Liberation Serif"},
        {"ms serif", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},
        {"consolas", "Liberation Mono"},
    };
    // The extra zeroed byte keeps the copy terminated even when face fills all 32 characters.
    char buf[LF_FACESIZE + 1] = {};
    if (face) std::strncpy(buf, face, LF_FACESIZE);
    QString name = QString::fromLatin1(buf).trimmed();
    QString lower = name.toLower();
    for (const auto& e : table) {
        if (lower == QLatin1String(e.face)) {
            QString mapped = QString::fromLatin1(e.free);
            if (FamilyInstalled(mapped)) return mapped;
            return QStringLiteral("Liberation Sans");
        }
    }
    if (!name.isEmpty() && FamilyInstalled(name)) return name;
    // The family sits in the high four bits and the pitch in the low two, so 0x31 splits into
    // FF_MODERN and FIXED_PITCH.
    BYTE family = pitchAndFamily & 0xF0;
    if (family == FF_ROMAN) return QStringLiteral("Liberation Serif");
    if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) return QStringLiteral("Liberation Mono");
    return QStringLiteral("Liberation Sans");
}

// Positive heights here are cell heights and the negative one is an em height; FontFromLogFont
// treats them differently, so the sign matters when changing a size.
LOGFONT DefaultLogFont(int stockIndex)
{
    LOGFONT lf {};
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    const char* face = "MS Sans Serif";
    switch (stockIndex) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        face = "System";
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        lf.lfHeight = 13;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        face = "Courier New";
        break;
    case ANSI_VAR_FONT:
        lf.lfHeight = 13;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    default: // DEFAULT_GUI_FONT
        lf.lfHeight = -11;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        break;
    }
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The one place a LOGFONT becomes a screen font. Sizes are whole pixels of
// character (em) height, as the platform rasterises them.
QFont FontFromLogFont(const LOGFONT& lf)
{
    QFont f(MapFaceName(lf.lfFaceName, lf.lfPitchAndFamily));
    f.setKerning(false);
    f.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferFullHinting);
    long h = lf.lfHeight;
    int px;
    if (h < 0) {
        px = static_cast<int>(std::min<long>(-h, 4000));
    } else {
        // A positive height is the cell height (ascent + descent).
        long cell = h == 0 ? 16 : std::min<long>(h, 4000);
        // The cell-to-em ratio is measured on a 1000-pixel probe, where rounding hardly matters.
        // With ascent plus descent at 1150, the ratio is 1.15 and a 16-pixel cell gives an em of
        // 14.
        QFont probe = f;
        probe.setPixelSize(1000);
        QFontMetricsF fm(probe);
        double ratio = (fm.ascent() + fm.descent()) / 1000.0;
        if (ratio <= 0.1) ratio = 1.0;
        px = static_cast<int>(std::lround(cell / ratio));
    }
    f.setPixelSize(std::max(1, px));
    // A weight of zero (FW_DONTCARE) or less becomes normal; larger values stop at 1000, the top
    // of Qt's weight range.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<long>(lf.lfWeight, 1000);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfWidth > 0) {
        // Measured after size, weight and style are set, because they affect the average width. A
        // requested width of 8 against a natural 6.4 gives a stretch of 125 percent; zero keeps
        // the natural width.
        QFontMetricsF fm(f);
        double avg = fm.averageCharWidth();
        if (avg > 0) {
            int stretch = static_cast<int>(std::lround(lf.lfWidth * 100.0 / avg));
            f.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    return f;
}

QFont QFontFromLogFont(const LOGFONT& lf)
{
    return FontFromLogFont(lf);
}

// A handle with no font record yields the default GUI font, so callers get a usable font without
// checking.
QFont FontFromHandle(HFONT hFont)
{
    FontRecord* rec = LookupFont(hFont);
    if (!rec) rec = static_cast<FontRecord*>(StockRecord(DEFAULT_GUI_FONT));
    return rec->font;
}

} // namespace platform

CFont* CFont::FromHandle(HFONT hFont)
{
    return static_cast<CFont*>(CGdiObject::FromHandle(hFont));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    // An object that already holds a handle is refused; the old font must be deleted or detached
    // first.
    if (m_hObject || !lpLogFont) return FALSE;
    auto* rec = new FontRecord;
    rec->lf = *lpLogFont;
    // The caller's face name may fill the whole array without a terminator, so one is forced
    // before the name is read as a string.
    rec->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    rec->font = FontFromLogFont(rec->lf);
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    LOGFONT lf {};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    if (lpszFacename) std::strncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName) std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

// Works on a copy, leaving the caller's LOGFONT in tenths of a point. A height of 80 at 96 dpi
// gives (7680 + 360) / 720 = 11, stored as -11 so that it is read as em height.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (!lpLogFont) return FALSE;
    LOGFONT lf = *lpLogFont;
    int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    if (dpi <= 0) dpi = 96;
    // Tenths of a point -> pixels of character height, rounded.
    long px = (static_cast<long>(lf.lfHeight) * dpi + 360) / 720;
    lf.lfHeight = -std::labs(px);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    return ::GetObject(m_hObject, sizeof(LOGFONT), pLogFont);
}

HFONT CreateFontIndirect(const LOGFONT* lplf)
{
    CFont f;
    if (!f.CreateFontIndirect(lplf)) return nullptr;
    // Detach takes the handle out of the temporary before it goes out of scope, so the caller
    // receives a live font and owns it.
    return reinterpret_cast<HFONT>(f.Detach());
}
