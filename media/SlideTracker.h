// A slide series: an ordered list of picture slides divided into named
// groups, with a current slide, moves inside a group, jumps to a slide by
// name and a call/return stack of slide positions. The window that shows the
// series implements CSlideDisplay; the tracker only tells it what to show.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <memory>
#include <vector>

// One slide: a picture file, "group\slide" full name, how long the timed
// show keeps it and whether it opens a group. The picture and window flags
// mirror what the display holds for it.
struct CSlide {
    CString m_strFile;
    CString m_strFullName;
    int m_nDisplayTime = 1000;
    BOOL m_bGroupStart = FALSE;
    BOOL m_bPictureLoaded = FALSE;
    BOOL m_bWindowShown = FALSE;
    // Its picture could not be shown when it was last loaded (missing,
    // empty, damaged): the timed show passes over it.
    BOOL m_bUnshown = FALSE;
};

// The window side of a series.
class CSlideDisplay {
public:
    virtual ~CSlideDisplay() = default;
    // Loads the slide's picture again from its file and shows its window.
    virtual void ShowSlide(CSlide& slide) = 0;
    // Frees the slide's picture and destroys its window.
    virtual void HideSlide(CSlide& slide) = 0;
    // The parent learns which slide is now current.
    virtual void SlideChanged(int nIndex) = 0;
    // The window repaints and shows the slide now at the current index.
    virtual void Invalidate() = 0;
    // The timed show's single timer.
    virtual void SetShowTimer(int nMilliseconds) = 0;
    virtual void KillShowTimer() = 0;
    virtual void ShowMessage(LPCTSTR lpszText) = 0;
};

class CSlideTracker {
public:
    // The most entries the return stack keeps; a push onto a full stack
    // drops the oldest entry.
    static constexpr int kMaxReturns = 1023;

    explicit CSlideTracker(CSlideDisplay* pDisplay = nullptr) : m_pDisplay(pDisplay) {}
    ~CSlideTracker();
    CSlideTracker(const CSlideTracker&) = delete;
    CSlideTracker& operator=(const CSlideTracker&) = delete;

    void SetDisplay(CSlideDisplay* pDisplay) { m_pDisplay = pDisplay; }

    // The series.
    int AddSlide(int nIndex, LPCTSTR lpszFile, LPCTSTR lpszSlideName, LPCTSTR lpszGroupName, int nDisplayTime,
                 BOOL bInsert);
    int AppendSlide(LPCTSTR lpszFile, LPCTSTR lpszSlideName, LPCTSTR lpszGroupName);
    // Appends a picture without a name, as "Add Image..." does: no group
    // start, shown for 1000 ms, and not made current.
    void AppendPicture(LPCTSTR lpszFile);
    int GetCount() const { return static_cast<int>(m_Slides.size()); }
    BOOL IsValidIndex(int nIndex) const { return nIndex >= 0 && nIndex < GetCount(); }
    CSlide* GetSlide(int nIndex) const;
    CSlide* GetCurrentSlide() const { return GetSlide(m_nCurrent); }
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetSlideNames(int nIndex, CString* pGroupName, CString* pSlideName) const;
    int GetSlideInfo(int nIndex, CString* pFile, CString* pGroupName, CString* pSlideName, int* pTime) const;
    void SetSlideInfo(int nIndex, LPCTSTR lpszFile, LPCTSTR lpszSlideName = nullptr, LPCTSTR lpszGroupName = nullptr,
                      const int* pTime = nullptr);
    int GetSlideTime(int nIndex) const;
    void SetSlideTime(int nIndex, int nTime);
    int FindSlide(LPCTSTR lpszFullName) const;
    int FindGroupStart(LPCTSTR lpszGroupName) const;
    CString GetGroupOfSlide(int nIndex) const;
    // Appends the slide names of the group starting at nStart.
    int FillSlideList(std::vector<CString>& rows, int nStart) const;
    int IsLastInGroup(int nIndex = -1) const;

    // Moves.
    int GoToSlide(int nIndex);
    int SkipSlides(int n);
    int GoToNextInGroup() { return SkipSlides(0); }
    int GoToPrevInGroup();
    void GoToFirstInGroup();
    void GoToLastInGroup();
    int JumpToSlide(LPCTSTR lpszFullName, BOOL bClearStack);
    int CallSlide(LPCTSTR lpszFullName);
    int ReturnFromCall(int n);
    int PopAndJump(int n, LPCTSTR lpszFullName);

    // Changes of the list.
    void MakeNotGroupStart(int nIndex);
    // Removes the group starting at nStart; each removed slide's row (the
    // first one beginning with its name, ignoring case) leaves pRows.
    int RemoveGroup(std::vector<CString>* pRows, int nStart);
    int RemoveSlide(int nIndex);
    // Removes the entries at the given indexes (any order), as the slide
    // selection does; the current index is brought back into the list.
    void RemoveSlides(std::vector<int> indexes);
    // Drops the entry's slide; the entry stays empty for the caller to remove.
    void DeleteSlideAt(int nIndex);
    int RepeatSlide(int nIndex);

    // Return stack.
    void PushReturn(int nIndex);
    int TopReturnIndex() const { return m_Returns.empty() ? -1 : m_Returns.back(); }
    void PopReturns(int n);
    void ClearReturnStack() { m_Returns.clear(); }
    int GetReturnCount() const { return static_cast<int>(m_Returns.size()); }

    // Whole-list stepping of the window's commands and the timed show.
    void ShowFirstSlide();
    void ShowPrevSlide();
    void ShowNextSlide();
    void ShowLastSlide();
    // FALSE (nothing started) for an empty list.
    BOOL StartShow();
    void StopShow() { EndShow(); }
    void EndShow();
    void OnShowTimer();
    BOOL IsShowRunning() const { return m_bRunning; }
    BOOL GetStopAtGroupEnd() const { return m_bStopAtGroupEnd; }

private:
    void Hide(CSlide* pSlide);
    void Show(CSlide* pSlide);
    void HideCurrent();
    void RemoveEntry(int nIndex);
    static void SplitName(const CString& strFull, int nSlash, CString* pGroup, CString* pSlide);

    CSlideDisplay* m_pDisplay;
    // Entries may share a slide (a repeated slide); a slide lives as long as
    // one entry holds it.
    std::vector<std::shared_ptr<CSlide>> m_Slides;
    int m_nCurrent = 0;
    BOOL m_bRunning = FALSE;
    BOOL m_bStopAtGroupEnd = TRUE;
    std::vector<int> m_Returns;
};
