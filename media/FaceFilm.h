// The film of a button's video face: a media window without play bar or
// menu, a child of the button, opened at its start and repeating. The
// program installs MakeFaceFilm as the buttons' film maker.
#pragma once

#include "media/MciWndBase.h"
#include "text/TrackingButton.h"

#include <memory>

class CFaceFilmWnd : public CFaceFilm {
public:
    // Null when the window cannot be made or the film not opened.
    static std::unique_ptr<CFaceFilm> Make(CWnd* pButton, const CString& strFile, CPmtStore* pStore);

    void Place(const CRect& rc) override;
    void Play() override;
    void Stop() override;
    BOOL IsPlaying() const override;

    CMciWndBase& GetWindow() { return m_Wnd; }

private:
    CMciWndBase m_Wnd;
};
