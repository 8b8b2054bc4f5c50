// CEffectDlg: the "Edit Effect" dialog in which an author chooses a
// transition: the effect, its direction and whether every run picks one at
// random. "Test" previews the chosen effect over the preview frame,
// bringing in the two sample pictures in turn.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "media/TransitionSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Static.h"

class CDC;

class CEffectDlg : public CAppDialog {
public:
    explicit CEffectDlg(CWnd* pParent = nullptr);
    ~CEffectDlg() override;

    CButton m_btnTest;
    CButton m_checkRandomize;
    CListBox m_listDirection;
    CStatic m_framePreview;
    CListBox m_listEffect;
    int m_bRandomize = 0;
    int m_nEffect = 0;
    int m_nDirection = 0;
    int m_nTestToggle = 0;
    CTransitionSettings m_TestRecord;

    void OnTest();
    void OnRandomize();
    void OnEffectChanged();
    void OnChooseSample(int nSample);
    // Draws sample picture 0 or 1 stretched over (0, 0, cx, cy).
    static BOOL DrawSample(CDC* pDC, int nSample, int cx, int cy);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillLists();
    void ApplyDirectionRule();
};
