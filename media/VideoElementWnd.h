// CVideoElementWnd: a film on a page (or in a free window of a function
// action): record variables 11003 play bar, 11008 auto-play, 11010 repeat and
// the reserved 11011. Films kept in the course play from the course store.
#pragma once

#include "media/MciElementWnd.h"

class CVideoElementWnd : public CMciElementWnd {
public:
    CVideoElementWnd();
    BOOL UpdateDataChunk(int nDirection) override;

    int m_nReserved = 0;

protected:
    DWORD KindStyles() const override;
    // "Select a new video.": the author chooses another film for the
    // element, which keeps its place and options.
    void OnSelect() override;
    void OnStopClick() override;
    CString ResolvePath() const override;
};
