// CImageFilmAdapter: a film player of the media code as the image element's
// film. The element's folder cannot name that code, so the program
// instantiates this with it where both are known:
//     CImage::SetFilmFactory(&CImageFilmAdapter<Player>::Make);
// Player is constructed from the course store and offers m_nScaleMode,
// Open(parent, file), Play(repeat, palette mode), Pause(), Rewind(palette
// mode), Resume(), StepForward(), StepBack(), Close(), GetWidth(),
// GetHeight() and GetDisplayWindow().
#pragma once

#include "images/ImageFilm.h"

#include <memory>

class CPmtStore;

template <class Player>
class CImageFilmAdapter : public CImageFilm {
public:
    explicit CImageFilmAdapter(CPmtStore* pStore) : m_player(pStore) {}

    static std::unique_ptr<CImageFilm> Make(CPmtStore* pStore) { return std::make_unique<CImageFilmAdapter>(pStore); }

    void SetScaleMode(int nScaleMode) override { m_player.m_nScaleMode = nScaleMode; }
    int Open(CWnd* pParent, const CString& strFileName) override { return m_player.Open(pParent, strFileName); }
    int Play(int bRepeat, int nPaletteMode) override { return m_player.Play(bRepeat, nPaletteMode); }
    int Pause() override { return m_player.Pause(); }
    int Rewind(int nPaletteMode) override { return m_player.Rewind(nPaletteMode); }
    int Resume() override { return m_player.Resume(); }
    int StepForward() override { return m_player.StepForward(); }
    int StepBack() override { return m_player.StepBack(); }
    void Close() override { m_player.Close(); }
    CSize GetFrameSize() const override { return CSize(m_player.GetWidth(), m_player.GetHeight()); }
    CWnd* GetDisplayWindow() const override { return m_player.GetDisplayWindow(); }

    Player m_player;
};
