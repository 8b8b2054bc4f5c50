/*
 * Wraps a LOGFONT and turns it into one line of text and back: 13 numbers and the face name,
 * separated by semicolons. ToText and FromText rely on the same field order, so a change to one
 * needs the same change in the other. ChooseFont lets the user replace the font, through an
 * installed chooser function or else the standard font dialog.
 */
#include "foundation/ui/FontDescription.h"

#include "platform/ui/FontDialog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace foundation {
namespace {
FontChooser g_chooser = nullptr;
}

// Returns the chooser that was set before, so a caller can put it back; null brings back the
// standard dialog.
FontChooser SetFontChooser(FontChooser chooser)
{
    const FontChooser previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

} // namespace foundation

CFontDescription::CFontDescription()
{
    std::memset(&m_lf, 0, sizeof m_lf);
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName("Default");
}

CFontDescription::CFontDescription(const LOGFONT& lf) : m_lf(lf)
{
    // The caller's structure may fill the whole array, and the name is later read as a terminated
    // string.
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
}

// A default-constructed font gives "0;0;0;0;400;0;0;0;1;0;0;0;0;Default".
CString CFontDescription::ToText() const
{
    char face[LF_FACESIZE];
    std::memcpy(face, m_lf.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE - 1] = '\0';
    CString text;
    text.Format("%ld;%ld;%ld;%ld;%ld;%u;%u;%u;%u;%u;%u;%u;%u;%s", static_cast<long>(m_lf.lfHeight),
                static_cast<long>(m_lf.lfWidth), static_cast<long>(m_lf.lfEscapement),
                static_cast<long>(m_lf.lfOrientation), static_cast<long>(m_lf.lfWeight), m_lf.lfItalic,
                m_lf.lfUnderline, m_lf.lfStrikeOut, m_lf.lfCharSet, m_lf.lfOutPrecision, m_lf.lfClipPrecision,
                m_lf.lfQuality, m_lf.lfPitchAndFamily, face);
    return text;
}

namespace {

// One decimal field as scanf reads it (leading blanks, a sign, digits),
// followed by ";". Out-of-range numbers are held at the limits of a long.
bool ReadNumber(const char*& p, long long& value)
{
    const char* start = p;
    while (*start == ' ' || *start == '\t')
        ++start;
    const char* digits = start;
    if (*digits == '+' || *digits == '-')
        ++digits;
    // Checked before converting because strtoll returns 0 for text without digits, which would
    // look like a real 0. On failure p stays where it was.
    if (*digits < '0' || *digits > '9')
        return false;
    // strtoll sets errno only on an error, so an old ERANGE would otherwise be taken for this
    // number's.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(start, &end, 10);
    if (errno == ERANGE)
        value = value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    p = end;
    return true;
}

bool ReadSeparator(const char*& p)
{
    if (*p != ';')
        return false;
    ++p;
    return true;
}

} // namespace

// Each field is stored as soon as it is read, so a text that breaks off changes only the fields
// before the break. "-16;0" sets height and width, then stops at the missing separator and leaves
// the rest, including the face name, as it was.
void CFontDescription::FromText(const char* pszText)
{
    if (!pszText)
        return;
    const char* p = pszText;
    LONG* const longs[5] = {&m_lf.lfHeight, &m_lf.lfWidth, &m_lf.lfEscapement, &m_lf.lfOrientation,
                            &m_lf.lfWeight};
    BYTE* const bytes[8] = {&m_lf.lfItalic, &m_lf.lfUnderline, &m_lf.lfStrikeOut, &m_lf.lfCharSet,
                            &m_lf.lfOutPrecision, &m_lf.lfClipPrecision, &m_lf.lfQuality, &m_lf.lfPitchAndFamily};
    for (int field = 0; field < 13; ++field) {
        long long value = 0;
        if (!ReadNumber(p, value))
            return;
        // The first five fields are held within 32 bits, while the others keep just their low
        // byte: 256 becomes 0 and -1 becomes 255.
        if (field < 5) {
            if (value > std::numeric_limits<int32_t>::max())
                value = std::numeric_limits<int32_t>::max();
            if (value < std::numeric_limits<int32_t>::min())
                value = std::numeric_limits<int32_t>::min();
            *longs[field] = static_cast<LONG>(value);
        } else {
            *bytes[field - 5] = static_cast<BYTE>(static_cast<unsigned long long>(value) & 0xFF);
        }
        if (!ReadSeparator(p))
            return;
    }
    // Whatever is left is the face name, even if it contains more semicolons.
    SetFaceName(p);
}

void CFontDescription::SetFaceName(const char* pszFaceName)
{
    // Clearing the array first leaves a terminator in the last place, which strncpy does not write
    // when the name is too long. A null name leaves the face name empty.
    std::memset(m_lf.lfFaceName, 0, LF_FACESIZE);
    if (pszFaceName)
        std::strncpy(m_lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
}

void CFontDescription::ChooseFont()
{
    // The choice is made on a copy, so cancelling leaves the current font as it was.
    LOGFONT chosen = m_lf;
    BOOL ok = FALSE;
    if (foundation::g_chooser) {
        ok = foundation::g_chooser(chosen, RGB(100, 100, 100));
    } else {
        CFontDialog dlg(&chosen, CF_SCREENFONTS | CF_EFFECTS);
        dlg.m_cf.rgbColors = RGB(100, 100, 100);
        if (dlg.DoModal() == IDOK) {
            dlg.GetCurrentFont(&chosen);
            ok = TRUE;
        }
    }
    if (ok) {
        m_lf = chosen;
        m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    }
}

CString CFontDescription::GetDisplayName() const
{
    CString name(m_lf.lfFaceName);
    name += ' ';
    // Bold starts at weight 700. Each part ends in a blank, so Arial at 700 with italic gives
    // "Arial Bold Italic " with a blank at the end.
    if (m_lf.lfWeight > 699)
        name += "Bold ";
    if (m_lf.lfItalic)
        name += "Italic ";
    return name;
}

bool CFontDescription::operator==(const CFontDescription& other) const
{
    // Compared field by field because bytes after the end of the face name may differ between
    // equal fonts. The name comparison is case-sensitive.
    return m_lf.lfHeight == other.m_lf.lfHeight && m_lf.lfWidth == other.m_lf.lfWidth &&
           m_lf.lfEscapement == other.m_lf.lfEscapement && m_lf.lfOrientation == other.m_lf.lfOrientation &&
           m_lf.lfWeight == other.m_lf.lfWeight && m_lf.lfItalic == other.m_lf.lfItalic &&
           m_lf.lfUnderline == other.m_lf.lfUnderline && m_lf.lfStrikeOut == other.m_lf.lfStrikeOut &&
           m_lf.lfCharSet == other.m_lf.lfCharSet && m_lf.lfOutPrecision == other.m_lf.lfOutPrecision &&
           m_lf.lfClipPrecision == other.m_lf.lfClipPrecision && m_lf.lfQuality == other.m_lf.lfQuality &&
           m_lf.lfPitchAndFamily == other.m_lf.lfPitchAndFamily &&
           std::strncmp(m_lf.lfFaceName, other.m_lf.lfFaceName, LF_FACESIZE) == 0;
}
