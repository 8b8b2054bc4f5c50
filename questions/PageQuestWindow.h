// CPageQuestWindow: the "Style" tab of the question editors: the question
// window's border, transparency, hidden flag, masked input, answer parsing
// and the answers' custom font and colour, with a sample of the font.
#pragma once

#include "foundation/ui/AppEdit.h"
#include "foundation/ui/AppPropertyPage.h"
#include "foundation/ui/FontDescription.h"

class CPageHost;
class CQuestionRecord;

class CPageQuestWindow : public CAppPropertyPage {
public:
    static constexpr int MAX_CAPTION = 32;

    CPageQuestWindow();

    CPageHost* m_pDocument = nullptr;
    int m_bPasswordAllowed = 0;
    int m_bHideAllowed = 1;
    CFontDescription m_Font;
    COLORREF m_crFont = 0;
    CAppEdit m_Sample;
    int m_bDockable = 1;
    int m_bTitleBar = 1;
    int m_bTransparent = 0;
    CString m_strCaption = "N/A";
    int m_nBorder = 0;
    int m_bPassword = 0;
    int m_bUseFont = 0;
    int m_bHidden = 0;
    int m_nParsing = 0;

    // The header's window options into the page, and back (the password
    // and parsing fields are the fill-in-the-blank data's own).
    void TakeFromHeader(const CQuestionRecord& header);
    void GiveToHeader(CQuestionRecord& header) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSampleFont();
    void OnUseCustomFont();
    void OnBrowse();
};
