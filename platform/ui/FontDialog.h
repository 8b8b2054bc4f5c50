// CFontDialog: choosing a font (LOGFONT in and out). DoModal asks the
// modal hook first (kind Dialog, templateId 0, window = this dialog); a
// hook may change m_lf and m_cf.rgbColors before answering IDOK.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/ui/Wnd.h"

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
// The constructor adds this flag itself when it is given an initial font.
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_USESTYLE = 0x00000080;
// Without this flag DoModal leaves underline and strikeout in m_lf as they were, whatever the Qt
// dialog returns.
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_APPLY = 0x00000200;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_SCRIPTSONLY = CF_ANSIONLY;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_NOSIMULATIONS = 0x00001000;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
// Limits the Qt dialog to monospaced fonts.
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_NOFACESEL = 0x00080000;
constexpr DWORD CF_NOSTYLESEL = 0x00100000;
constexpr DWORD CF_NOSIZESEL = 0x00200000;

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONT lpLogFont;
    INT iPointSize; // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPSTR lpszStyle;
    INT nSizeMin;
    INT nSizeMax;
};

// The getters read m_lf and m_cf directly, so before DoModal they describe the initial font, and
// after a confirmed choice the new one.
class CFontDialog : public CCmdTarget {
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();

    // A null lplf is ignored.
    void GetCurrentFont(LPLOGFONT lplf) const;
    CString GetFaceName() const { return m_lf.lfFaceName; }
    CString GetStyleName() const;
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    // Semi-bold already counts as bold, so GetStyleName says "Bold" for it too.
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }

    CHOOSEFONT m_cf;
    // A working copy: the LOGFONT passed to the constructor is read once and not written back, so
    // callers fetch the result with GetCurrentFont, or set m_cf.lpLogFont before DoModal.
    LOGFONT m_lf;

protected:
    // Recomputes iPointSize from m_lf.
    void UpdatePointSize();
    CWnd* m_pParentWnd;
};
