// CQuestionHolder: the frame window of a question, score display, web
// browser or streaming-media element on a page. It creates the hosted
// window of its kind, places it inside its frame, draws its border, keeps
// its frame in the element's record beside the element's own variables,
// and answers what the page asks about the element (identity, name,
// answers).
#pragma once

#include "foundation/GuidValue.h"
#include "images/ElementTracker.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CDataChunk;
class CDBScoreDisplay;
class CExplorerCtrl;
class CFibQuestionPage;
class CListQuestionPage;
class CMatchQuestionPage;
class CMcQuestionPage;
class CNavObjBase;
class CPageHost;
class CStreamingMedia;

// The element kinds of holders.
enum QuestionType {
    QUESTION_TYPE_NONE = -1,
    QUESTION_TYPE_MC = 0,
    QUESTION_TYPE_FIB = 1,
    QUESTION_TYPE_BROWSER = 2,
    QUESTION_TYPE_LIST = 3,
    QUESTION_TYPE_ORDERED = 4,
    QUESTION_TYPE_TRUE_FALSE = 5,
    QUESTION_TYPE_MMC = 6,
    QUESTION_TYPE_SCORE = 7,
    QUESTION_TYPE_MATCH = 8,
    QUESTION_TYPE_STREAMING = 9,
};

// The view's delete command, posted with the holder's window.
constexpr UINT ID_DELETE_ELEMENT = 32800;

class CQuestionHolder : public CWnd {
public:
    // The element's record lives with the page element that owns the holder.
    explicit CQuestionHolder(CDataChunk& record);
    ~CQuestionHolder() override;

    // Set by the page before Create.
    int m_nKind = QUESTION_TYPE_NONE;
    CPageHost* m_pHost = nullptr;
    CNavObjBase* m_pBook = nullptr;
    int m_nBookId = -1;
    CGuidValue m_PageGuid;
    BOOL m_bSelected = FALSE;

    // Creates the holder ("STATIC") and its hosted element; 0 when the
    // holder window fails, else the element's result (or 1 for kinds
    // without one).
    BOOL CreateHolder(const CRect& rect, CWnd* pParent, UINT nID);
    void LoadSaveData(BOOL bSave);
    void SetFrameStyle(int bTransparent, int nBorder);
    BOOL IsElementHidden() const;
    CString GetElementId() const;
    CString GetElementName() const;
    CString GetElementTypeName() const;
    static CString GetTypeName(int nKind);
    int GetAnswerCount() const;
    CString GetAnswerListText(int nIndex, BOOL bIdOnly) const;
    void LinkAnswer(const CString& strAnswerId);
    // The question's record goes into its book's score list now, as it
    // does when the question window goes (Reader mode only).
    void HandInAnswer();
    // Has the multiple-choice and fill-in-the-blank windows turn jumps stored
    // by page tag into jumps to pages.
    void FixJumpLinks();
    // A streaming-media holder writes the playlist of its HTML form into the
    // folder; other kinds write nothing.
    void ExportHtmlSecondaryFiles(const CString& strFolder);
    void InvalidateWithParent(BOOL bErase);
    // Moves and sizes the frame; what it holds and its handles follow.
    void MoveFrame(const CRect& rc, BOOL bRepaint);
    void RequestDelete();
    // Writer mode: the editor of the hosted question; IDOK when it changed
    // the question, IDCANCEL otherwise (also for kinds without an editor).
    int Edit();
    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }
    BOOL IsWriterMode() const;
    // Where the browser stands in the frame of that size.
    CRect BrowserRect(int cx, int cy) const;
    const CGuidValue& GetPageGuid() const { return m_PageGuid; }
    int GetBookId() const { return m_nBookId; }
    CRect GetFrame() const { return CRect(m_x, m_y, m_x + m_cx, m_y + m_cy); }
    int GetBorder() const { return m_nBorder; }

    CMcQuestionPage* GetMcPage() const { return m_pMc.get(); }
    CFibQuestionPage* GetFibPage() const { return m_pFib.get(); }
    CDBScoreDisplay* GetScoreDisplay() const { return m_pScore.get(); }
    CMatchQuestionPage* GetMatchPage() const { return m_pMatch.get(); }
    CExplorerCtrl* GetBrowser() const { return m_pBrowser.get(); }
    CStreamingMedia* GetStreamingMedia() const { return m_pStreaming.get(); }

    void OnPaint() override;
    void OnClose() override;
    // Writer mode: configures a web browser or streaming-media element.
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // Timer 1 (500 ms): every second tick is a browser's reload tick.
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    // Data value 0 (an element reset) in Reader mode shows a browser's
    // address afresh.
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;
    CListQuestionPage* GetListPage() const { return m_pList.get(); }

    // The move/resize tracker of Writer mode, over the holder's client area.
    CElementTracker& GetTracker() { return m_Tracker; }

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

private:
    // Places the hosted element in the rectangle, the browser and the
    // streaming placeholder over the frame (m_cx x m_cy).
    void PlaceElement(const CRect& rc);
    // Fits the hosted element and the handles to the frame's size.
    void FitToFrame();
    void DestroyElement();
    BOOL CreateWebElement(const CRect& rcClient);

    CDataChunk& m_Record;
    std::unique_ptr<CMcQuestionPage> m_pMc;
    std::unique_ptr<CFibQuestionPage> m_pFib;
    std::unique_ptr<CDBScoreDisplay> m_pScore;
    std::unique_ptr<CMatchQuestionPage> m_pMatch;
    std::unique_ptr<CExplorerCtrl> m_pBrowser;
    std::unique_ptr<CStreamingMedia> m_pStreaming;
    UINT_PTR m_nReloadTimer = 0;
    int m_nReloadHalfTicks = 0;
    std::unique_ptr<CListQuestionPage> m_pList;
    BOOL m_bDeleteRequested = FALSE;
    int m_x = 100;
    int m_y = 100;
    int m_cx = 200;
    int m_cy = 200;
    int m_bTransparent = 1;
    int m_nBorder = 0;
    CElementTracker m_Tracker;
};
