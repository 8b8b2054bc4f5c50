// CEditor: the rich-text element of a page, a kit window whose members, text
// and links travel in its record "TERTEXT". Reader mode shows the text
// read-only; Writer mode edits it with the kit's bars.
#pragma once

#include "store/DataChunk.h"
#include "text/Ter.h"

class CPmtStore;

class CEditor : public CTer {
    DECLARE_DYNCREATE(CEditor)

public:
    CEditor();
    ~CEditor() override;

    // Direction 1 moves the members (and, unless bWithoutText, the document)
    // into the record; 0 moves the record into the members and the window.
    // Link records (15006, 15500 and up) stay in the record as they are.
    void UpdateDataChunk(int nDirection, BOOL bWithoutText);

    CWnd* m_pParentWnd = nullptr;
    CString m_strTextFileName;
    CPmtStore* m_pPmtStore = nullptr;
    char m_szElementKind[12] = "TERTEXT";
    CDataChunk m_DataChunk;
    int m_x = 10;
    int m_y = 10;
    int m_cx = 320;
    int m_cy = 240;
    BOOL m_bToolbar = FALSE;
    BOOL m_bStatusRibbon = FALSE;
    BOOL m_bRuler = FALSE;
    COLORREF m_crBackground = 0xFFFFFF;
    BOOL m_bTransparent = FALSE;
    UINT_PTR m_nTimer = 0;
    int m_nTimerDepth = 0;
    int m_nNextBookmark = 0;
    int m_nBookmarkCount = 0;
    char m_szBookmarkName[80] = {};
    BOOL m_bPlaced = FALSE;
    // Set by the page: Reader mode (the view's mode when the page loads).
    BOOL m_bReaderMode = FALSE;

private:
    // The kit's bar toggles, sent only when the kit's state differs.
    void ShowBar(UINT nCommand, BOOL bShow);
};
