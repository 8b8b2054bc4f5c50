// A static text whose caption can come from the profile section
// "StaticText" (by control id, the same text in every dialog) and that the
// user edits with a right click.
#pragma once

#include "platform/ui/Static.h"

class CAppStatic : public CStatic {
public:
    CAppStatic() = default;

    const CString& GetProfileCaption() const { return m_strCaption; }
    // Reads the caption again; a non-empty one becomes the window text.
    void ReadCaption();

protected:
    void PreSubclassWindow() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) override;

private:
    CString m_strCaption;
};
