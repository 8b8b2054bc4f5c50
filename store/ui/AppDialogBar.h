// CAppDialogBar: a dialog bar that keeps its rectangle in a record of its
// own (variables 0 to 3: left, top, right, bottom), so that the place can be
// saved with other settings and the bar shown again where it was. It stays
// on top of its siblings whenever it is moved.
#pragma once

#include "platform/ui/DialogBar.h"
#include "store/DataChunk.h"

class CAppDialogBar : public CDialogBar {
public:
    CAppDialogBar();

    // The stored rectangle; 10, 10, 100, 100 until one is stored.
    void GetStoredRect(CRect& rect);
    // Stores the bar's rectangle in its parent's client coordinates.
    BOOL StoreRect();
    // Moves the bar to the stored rectangle, shows it and lays out the main
    // frame again.
    void RestoreBar();

    CDataChunk m_DataChunk;

protected:
    void OnWindowPosChanging(WINDOWPOS* lpwndpos) override;
};
