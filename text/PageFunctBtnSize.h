// CPageFunctBtnSize: a function button's face: size (10 to 640), whether
// readers see it, face and rollover pictures, border look and face text.
#pragma once

#include "text/FunctBtnPage.h"

class CPageHost;
class CPmtStore;

class CPageFunctBtnSize : public CFunctBtnPage {
public:
    CPageFunctBtnSize();
    // The face applies to every function.
    BOOL AppliesTo(int nFunctionCode) const override { return TRUE; }
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Brings the face and rollover pictures into the course (a disk file is
    // copied in and named by its course name); a name the course does not
    // have is refused with its message and emptied; one too large to show
    // is told and gives way to the picture the face had before. TRUE when
    // both are in order.
    BOOL ValidateFaces();

    int m_nWidth = 100;
    int m_nHeight = 100;
    int m_bShowInReader = 1;
    CString m_strFaceImage;
    int m_nBorder = 0;
    CString m_strFaceText;
    CString m_strRolloverImage;
    // The pictures the face had when the sheet opened.
    CString m_strFaceImageBefore;
    CString m_strRolloverImageBefore;
    CPmtStore* m_pmtData = nullptr;
    // The view, whose media chooser the Browse buttons open.
    CPageHost* m_pView = nullptr;
};
