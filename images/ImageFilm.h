// CImageFilm: the film player of an image element given an AVI, MPG or MOV
// file. The player lives in the media code; the program supplies it through
// CImage::SetFilmFactory. Without one the element shows no film.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/String.h"

class CWnd;

class CImageFilm {
public:
    virtual ~CImageFilm() = default;
    // 1: the film fills the element; 0: natural size in the middle. Set
    // before Open.
    virtual void SetScaleMode(int nScaleMode) = 0;
    // 1 when the film is open in a window inside pParent; 0 after the
    // player's message.
    virtual int Open(CWnd* pParent, const CString& strFileName) = 0;
    virtual int Play(int bRepeat, int nPaletteMode) = 0;
    virtual int Pause() = 0;
    virtual int Rewind(int nPaletteMode) = 0;
    virtual int Resume() = 0;
    virtual int StepForward() = 0;
    virtual int StepBack() = 0;
    virtual void Close() = 0;
    // The size of its pictures, and the window they are shown in (a child
    // of the element), or null before Open.
    virtual CSize GetFrameSize() const = 0;
    virtual CWnd* GetDisplayWindow() const = 0;
};
