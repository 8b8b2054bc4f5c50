// CPageFunctBtnSelMedia: the media file of the media functions (at most 256
// characters), chosen with the view's media chooser.
#pragma once

#include "text/FunctBtnPage.h"

class CPageHost;
class CPmtStore;

class CPageFunctBtnSelMedia : public CFunctBtnPage {
public:
    CPageFunctBtnSelMedia();
    BOOL AppliesTo(int nFunctionCode) const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Leaving the page brings the medium into the course; the page stays
    // when that fails.
    BOOL OnKillActive() override;
    // Copies a disk file into the course (the name becomes the course's
    // name of it) or checks the course has the named file; TRUE when the
    // page does not apply. A picture too large to show is told and gives way
    // to the file the action had before.
    BOOL ImportMedia();
    // The media chooser's kind for a media kind of the functions (0 none).
    static int ChooserKindOf(int nMediaKind);

    int m_nMediaKind = 2;
    CString m_strMediaFile;
    // The file the action had when the sheet opened.
    CString m_strMediaFileBefore;
    CPmtStore* m_pmtData = nullptr;
    CPageHost* m_pView = nullptr;
};
