// A logical font with its one-line text form, in which elements keep the
// fonts the author chose: "%ld;%ld;%ld;%ld;%ld;%u;%u;%u;%u;%u;%u;%u;%u;%s"
// (height, width, escapement, orientation, weight, italic, underline,
// strike-out, character set, output precision, clip precision, quality,
// pitch and family, face name). The face name is last and taken whole, so it
// may hold blanks and ";".
#pragma once

#include "platform/core/String.h"
#include "platform/gdi/Font.h"

class CFontDescription {
public:
    CFontDescription();
    explicit CFontDescription(const LOGFONT& lf);

    CString ToText() const;
    // Reads the fields in order and stops at the first that does not fit
    // the form: the fields before it are set, the rest keep their values.
    void FromText(const char* pszText);
    // At most 31 characters are kept.
    void SetFaceName(const char* pszFaceName);
    // Lets the user choose a font, starting from this one; OK writes the
    // choice into the description, Cancel leaves it as it was.
    void ChooseFont();

    // "<face> " with "Bold " and "Italic " as they apply.
    CString GetDisplayName() const;

    LOGFONT& GetLogFont() { return m_lf; }
    const LOGFONT& GetLogFont() const { return m_lf; }
    operator LOGFONT*() { return &m_lf; }
    operator const LOGFONT*() const { return &m_lf; }

    bool operator==(const CFontDescription& other) const;
    bool operator!=(const CFontDescription& other) const { return !(*this == other); }

private:
    LOGFONT m_lf;
};

namespace foundation {

// A font chooser that replaces the platform's font dialog in ChooseFont:
// given the font and the initial colour, returns TRUE with the chosen font
// written into it. NULL (the default) runs the font dialog.
using FontChooser = BOOL (*)(LOGFONT& lf, COLORREF initialColor);
FontChooser SetFontChooser(FontChooser chooser);

} // namespace foundation
