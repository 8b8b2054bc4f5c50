// CFadeInWindow: a CFadeWindow whose every paint dissolves its bitmap in
// over two seconds.
#pragma once

#include "media/FadeWindow.h"

class CFadeInWindow : public CFadeWindow {
public:
    explicit CFadeInWindow(UINT nBitmapId) : CFadeWindow(nBitmapId) {}

protected:
    void OnPaint() override;
};
