// CMentoraView: the central view. It holds the course in memory (its books),
// the current book and page, the page history, the course settings, the
// media cache and the one queued page jump; it shows the first page 333 ms
// after a course was read, changes pages, moves through the course and
// carries out jumps after the click that asked for them.
#pragma once

#include "platform/ui/View.h"

#include <chrono>
#include "shell/CourseSettings.h"
#include "store/MultimediaCache.h"
#include "store/model/NavObjArray.h"
#include "store/model/PageStack.h"
#include "store/model/PageHost.h"

#include <memory>

class CMentoraDoc;
class CPage;
class CPmtStore;

// The internal command that carries out the pending jump.
constexpr UINT ID_EXECUTE_JUMP = 1091;
constexpr UINT ID_FIRST_PAGE = 32906;
constexpr UINT ID_NEXT_PAGE_CMD = 32907;
constexpr UINT ID_PREV_PAGE_CMD = 32908;
constexpr UINT ID_LAST_PAGE = 32909;
constexpr UINT ID_SAVE_PAGE = 32903;
constexpr UINT FIRST_PAGE_TIMER = 1;
constexpr UINT FIRST_PAGE_DELAY = 333;

// The one queued page jump.
struct PendingJump {
    int bPending = 0;
    int nKind = 0;
    int nBookId = -1;
    CGuidValue PageGuid;
    int nScope = 0;
    CString strName;
};

class CMentoraView : public CView, public CPageHost {
    DECLARE_DYNCREATE(CMentoraView)

public:
    CMentoraView();
    ~CMentoraView() override;

    CMentoraDoc* GetDocument() const;

    // Life cycle.
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    BOOL IsSelected(const CObject*) const { return TRUE; }

    // Pages.
    void GoToPage(int nIndex);
    void DeleteCurrentPage();
    void UpdatePageTitle();
    CNavObjBase* FindBookById(int nBookId) const;
    void SetScreenSize(UINT nWidth, UINT nHeight, UINT nMode);
    void SendMessageToKids(UINT message, WPARAM wParam, LPARAM lParam);
    void OnSavePage() override;
    // Saves and lets go of everything that belongs to the open course (page,
    // books, history, pending jump, media cache) before the document closes
    // its store or opens another course in it.
    void ReleaseCourse(BOOL bSave);

    // Navigation (commands 32906-32909) and queued jumps (1091).
    void OnFirstPage();
    void OnLastPage();
    void OnNextPage();
    int NextPage(int bAsk, int bAllowCrossing);
    void OnPrevPage();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    // The page jumps the page history asks for (ModelServices) while the
    // view returns through it, and those the shown page asks for as its host.
    BOOL RequestJump(int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId, int nScope) override;
    void PostJumpCommand() override;

    // What the shown page asks of its view.
    BOOL HasWindow() const override { return m_hWnd != nullptr; }
    // Page elements make their windows as children of the view.
    CWnd* GetViewWindow() const override { return m_hWnd ? const_cast<CMentoraView*>(this) : nullptr; }
    CRect GetClientRect() const override;
    void Invalidate(BOOL bErase) override;
    void FillClient(COLORREF crColour) override;
    void RunTransition(CPageTransition& transition, COLORREF crFill, BOOL bForce) override;
    COLORREF GetDefaultPageColour() const override { return m_CourseSettings.m_crBackground; }
    BOOL GetCompressedPages() const override { return m_CourseSettings.m_bCompressPages != 0; }
    BOOL IsReaderMode() const override;
    CPmtStore* GetDocumentStore() const override;
    CString GetDocumentPathName() const override;
    int HasRoomFor(int nBytes) override;
    void OnExecuteJump();
    int ExecutePendingJump();

    // Tests run by the view: only what navigation asks of them here.
    int ConfirmLeaveTest();
    void FinishTest(int bQuiet);
    int BeginTest(const CString& strTitle, CStringArray& userFields, BOOL bRestrictUsers);

    // Media cache.
    int GetCachedMediaPath(const CString& strMediaName, CString& strPath);
    void OpenMediaCache();
    void CloseMediaCache();
    // The folder the cache of the open course belongs in.
    CString GetMediaCacheFolder() const;
    static CString FallbackCacheFolder(const CString& strFolder);

    // The text the mouse position pane shows for a point.
    static CString FormatMousePosition(CPoint point);

    // State the shell's other parts and the tests read.
    CNavObjArray& GetCourse() { return m_Course; }
    CNavObjBase* GetCurrentBook() const { return m_pCurrentBook; }
    void SetCurrentBook(CNavObjBase* pBook);
    CCourseSettings& GetCourseSettings() { return m_CourseSettings; }
    CPageStack& GetPageStack() { return m_PageStack; }
    const PendingJump& GetPendingJump() const { return m_Jump; }
    CPmtStore* GetPageStore() const { return m_pStore; }
    BOOL IsPageShown() const { return m_bPageShown; }
    CPage* GetCurrentPage() const { return m_pCurrentPage.get(); }
    int GetShownPageIndex() const { return m_bPageShown ? m_nShownPage : -1; }
    BOOL IsMediaCacheOpen() const { return m_bCacheOpen; }
    CMultimediaCache& GetMediaCache() { return m_MediaCache; }
    int m_nTestLevel = 0;
    // When the books were read and the first page shown (start-up figures).
    std::chrono::steady_clock::time_point m_tBooksRead;
    std::chrono::steady_clock::time_point m_tFirstPage;

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnPaint() override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnDropFiles(HDROP hDropInfo) override;
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

private:
    void ResetCourseState();
    void ReadBooks();
    BOOL AskReaderPassword();
    int CurrentScope() const;
    void DoReturn();
    void ReturnThroughPageStack();

    CWnd* m_pActiveEditor = nullptr;
    int m_nDefaultScope = 0;
    CNavObjArray m_Course;
    CNavObjBase* m_pCurrentBook = nullptr;
    CCourseSettings m_CourseSettings;
    CMultimediaCache m_MediaCache;
    BOOL m_bCacheOpen = FALSE;
    std::unique_ptr<CPage> m_pCurrentPage;
    BOOL m_bPageShown = FALSE;
    int m_nShownPage = -1;
    CPmtStore* m_pStore = nullptr;
    CPageStack m_PageStack;
    UINT_PTR m_nFirstPageTimer = 0;
    PendingJump m_Jump;
    int m_nPaintDepth = 0;
};
