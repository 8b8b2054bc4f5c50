// CPageMarkerText: the "&Text" page of the Marker dialog. It edits the model
// marker's text, font, background colour, transparency and blinking; the
// dialog's Add gives every new marker the model's settings.
#pragma once

#include "foundation/ui/AppEdit.h"
#include "foundation/ui/AppPropertyPage.h"
#include "images/ImageMarker.h"
#include "platform/gdi/Font.h"
#include "platform/ui/Button.h"

// Controls of the page (template 194).
constexpr UINT IDC_MARKER_TEXT = 670;
constexpr UINT IDC_MARKER_FONT = 960;
constexpr UINT IDC_MARKER_BACKGROUND = 961;
constexpr UINT IDC_MARKER_TRANSPARENT = 969;
constexpr UINT IDC_MARKER_BLINK = 970;

class CPageMarkerText : public CAppPropertyPage {
    DECLARE_DYNCREATE(CPageMarkerText)

public:
    CPageMarkerText();
    ~CPageMarkerText() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Font: the font dialog on the model's font; the choice also becomes
    // the Markers settings' default for the next marker.
    void ChooseFont();
    // Background: the colour dialog on the model's background colour.
    void ChooseBackground();
    // The Font button shows the model's face, style and size.
    void RefreshFontDisplay();

    CButton m_btnBackground;
    CButton m_btnTransparent;
    CButton m_btnFont;
    CAppEdit m_editText;
    BOOL m_bTransparent = FALSE;
    CImageMarker m_model;

private:
    CFont m_textFont; // the model's font, for the text edit

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
