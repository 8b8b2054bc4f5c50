/*
 * Keeps slides in order, tracks the current one and moves between them by step, by name or by
 * timer. Groups are not stored apart: a slide with m_bGroupStart opens one that runs up to the
 * next such slide, and a full name is the group, a backslash and the slide. A move hides the
 * current slide, changes m_nCurrent and shows the new one through m_pDisplay; that may be null,
 * and then only the state changes. Calls push series indexes on m_Returns for the later return. In
 * a show, each OnShowTimer call moves on and sets the timer again until EndShow.
 */
#include "media/SlideTracker.h"

#include <algorithm>
#include <new>

CSlideTracker::~CSlideTracker()
{
    // The slides are hidden while their objects still exist, so a display that is set must still
    // be alive here.
    for (auto& p : m_Slides)
        Hide(p.get());
    m_Slides.clear();
}

void CSlideTracker::Hide(CSlide* pSlide)
{
    if (!pSlide)
        return;
    if (m_pDisplay)
        m_pDisplay->HideSlide(*pSlide);
    // The flags drop even without a display, so GoToSlide will show this slide again and not take
    // it as still up.
    pSlide->m_bPictureLoaded = FALSE;
    pSlide->m_bWindowShown = FALSE;
}

void CSlideTracker::Show(CSlide* pSlide)
{
    if (!pSlide)
        return;
    Hide(pSlide);
    if (m_pDisplay)
        m_pDisplay->ShowSlide(*pSlide);
    pSlide->m_bPictureLoaded = TRUE;
    pSlide->m_bWindowShown = TRUE;
}

void CSlideTracker::HideCurrent()
{
    Hide(GetCurrentSlide());
}

int CSlideTracker::AddSlide(int nIndex, LPCTSTR lpszFile, LPCTSTR lpszSlideName, LPCTSTR lpszGroupName,
                            int nDisplayTime, BOOL bInsert)
{
    // An index out of range means append: with 3 slides, both -1 and 7 become 3.
    if (nIndex < 0 || nIndex > GetCount())
        nIndex = GetCount();
    // The slide now at this place is about to be moved on or replaced, so it is hidden while the
    // index still finds it.
    if (IsValidIndex(nIndex))
        Hide(GetSlide(nIndex));

    auto pSlide = std::make_shared<CSlide>();
    pSlide->m_strFile = lpszFile ? lpszFile : "";
    CString strGroup;
    if (lpszGroupName && *lpszGroupName) {
        strGroup = lpszGroupName;
        pSlide->m_bGroupStart = TRUE;
    } else {
        // Without a group name the slide joins the group named by the slide before it. At index 0
        // there is none, and the group part stays empty.
        GetSlideNames(nIndex - 1, &strGroup, nullptr);
    }
    // Without a slide name the full name stays empty: GetSlideNames then returns 0 and FindSlide
    // cannot find the slide.
    if (lpszSlideName && *lpszSlideName) {
        pSlide->m_strFullName = strGroup;
        pSlide->m_strFullName += '\\';
        pSlide->m_strFullName += lpszSlideName;
    }
    pSlide->m_nDisplayTime = nDisplayTime;

    try {
        // At the end there is no entry to replace, so the slide is inserted whatever bInsert says.
        if (bInsert || nIndex == GetCount())
            m_Slides.insert(m_Slides.begin() + nIndex, pSlide);
        else
            m_Slides[static_cast<size_t>(nIndex)] = pSlide;
    } catch (const std::bad_alloc&) {
        if (m_pDisplay)
            m_pDisplay->ShowMessage("Could not add slide to array");
    }
    GoToSlide(nIndex);
    return 1;
}

int CSlideTracker::AppendSlide(LPCTSTR lpszFile, LPCTSTR lpszSlideName, LPCTSTR lpszGroupName)
{
    return AddSlide(-1, lpszFile, lpszSlideName, lpszGroupName, 1000, TRUE);
}

// Unlike AppendSlide, this leaves the current slide and the display alone, and the new slide gets
// neither a name nor a group mark.
void CSlideTracker::AppendPicture(LPCTSTR lpszFile)
{
    auto pSlide = std::make_shared<CSlide>();
    pSlide->m_strFile = lpszFile ? lpszFile : "";
    pSlide->m_nDisplayTime = 1000;
    m_Slides.push_back(std::move(pSlide));
}

CSlide* CSlideTracker::GetSlide(int nIndex) const
{
    // Null stands for an index out of range. Callers use this as their range check, so they may
    // ask for the place before the first slide or after the last.
    return IsValidIndex(nIndex) ? m_Slides[static_cast<size_t>(nIndex)].get() : nullptr;
}

void CSlideTracker::SplitName(const CString& strFull, int nSlash, CString* pGroup, CString* pSlide)
{
    // For "Trip\Beach" nSlash is 4: the group is the first 4 characters, "Trip", and the slide
    // starts at 5, "Beach".
    if (pGroup)
        *pGroup = strFull.Left(nSlash);
    if (pSlide)
        *pSlide = strFull.Mid(nSlash + 1);
}

int CSlideTracker::GetSlideNames(int nIndex, CString* pGroupName, CString* pSlideName) const
{
    const CSlide* pSlide = GetSlide(nIndex);
    if (!pSlide)
        return 0;
    // The first backslash splits the name, so a slide name may hold more of them but a group name
    // may not. Without one the outputs keep what the caller had in them.
    const int nSlash = pSlide->m_strFullName.Find('\\');
    if (nSlash < 0)
        return 0;
    SplitName(pSlide->m_strFullName, nSlash, pGroupName, pSlideName);
    return 1;
}

int CSlideTracker::GetSlideInfo(int nIndex, CString* pFile, CString* pGroupName, CString* pSlideName,
                                int* pTime) const
{
    const CSlide* pSlide = GetSlide(nIndex);
    if (!pSlide)
        return 0;
    if (pFile)
        *pFile = pSlide->m_strFile;
    GetSlideNames(nIndex, pGroupName, pSlideName);
    if (pTime)
        *pTime = pSlide->m_nDisplayTime;
    return 1;
}

void CSlideTracker::SetSlideInfo(int nIndex, LPCTSTR lpszFile, LPCTSTR lpszSlideName, LPCTSTR lpszGroupName,
                                 const int* pTime)
{
    CSlide* pSlide = GetSlide(nIndex);
    if (!pSlide)
        return;
    // A new file makes the shown picture out of date. Hiding clears the flags, so GoToSlide shows
    // the slide again even if it is the current one.
    if (lpszFile && pSlide->m_strFile.Compare(lpszFile) != 0) {
        pSlide->m_strFile = lpszFile;
        Hide(pSlide);
    }
    // A group name given alone changes nothing; a slide name given alone becomes the whole full
    // name, with no backslash.
    if (lpszSlideName) {
        CString strFull;
        if (lpszGroupName) {
            strFull = lpszGroupName;
            strFull += '\\';
        }
        strFull += lpszSlideName;
        pSlide->m_strFullName = strFull;
    }
    if (pTime)
        pSlide->m_nDisplayTime = *pTime;
}

int CSlideTracker::GetSlideTime(int nIndex) const
{
    const CSlide* pSlide = GetSlide(nIndex);
    return pSlide ? pSlide->m_nDisplayTime : 0;
}

void CSlideTracker::SetSlideTime(int nIndex, int nTime)
{
    if (CSlide* pSlide = GetSlide(nIndex))
        pSlide->m_nDisplayTime = nTime;
}

int CSlideTracker::FindSlide(LPCTSTR lpszFullName) const
{
    // Unnamed slides have an empty full name, so an empty search would find the first of them.
    if (!lpszFullName || !*lpszFullName)
        return -1;
    for (int i = 0; i < GetCount(); ++i) {
        const CSlide* pSlide = GetSlide(i);
        if (pSlide && pSlide->m_strFullName.Compare(lpszFullName) == 0)
            return i;
    }
    return -1;
}

int CSlideTracker::FindGroupStart(LPCTSTR lpszGroupName) const
{
    const CString strWanted = lpszGroupName ? lpszGroupName : "";
    for (int i = 0; i < GetCount(); ++i) {
        const CSlide* pSlide = GetSlide(i);
        CString strGroup;
        if (pSlide && pSlide->m_bGroupStart && GetSlideNames(i, &strGroup, nullptr) && strGroup == strWanted)
            return i;
    }
    return -1;
}

CString CSlideTracker::GetGroupOfSlide(int nIndex) const
{
    CString strGroup;
    if (!IsValidIndex(nIndex))
        return strGroup;
    // The group goes by place, not by the slide's own name: with starts at 0 and 3, slide 5 takes
    // the group name of slide 3. Without a start before it the result is empty.
    for (int i = nIndex; i >= 0; --i) {
        const CSlide* pSlide = GetSlide(i);
        if (pSlide && pSlide->m_bGroupStart) {
            GetSlideNames(i, &strGroup, nullptr);
            break;
        }
    }
    return strGroup;
}

int CSlideTracker::FillSlideList(std::vector<CString>& rows, int nStart) const
{
    const CSlide* pStart = GetSlide(nStart);
    if (!pStart || !pStart->m_bGroupStart)
        return 0;
    for (int i = nStart; i < GetCount(); ++i) {
        const CSlide* pSlide = GetSlide(i);
        if (i > nStart && pSlide && pSlide->m_bGroupStart)
            break;
        // An unnamed slide still adds an empty row, so in a list that came in empty, row r is
        // slide nStart + r.
        CString strName;
        GetSlideNames(i, nullptr, &strName);
        rows.push_back(strName);
    }
    return 1;
}

int CSlideTracker::IsLastInGroup(int nIndex) const
{
    if (nIndex == -1)
        nIndex = m_nCurrent;
    const int j = nIndex + 1;
    // The end of the series also ends a group, and an empty series answers 1.
    if (j < 0 || j > GetCount() - 1)
        return 1;
    const CSlide* pNext = GetSlide(j);
    return pNext && pNext->m_bGroupStart ? 1 : 0;
}

int CSlideTracker::GoToSlide(int nIndex)
{
    CSlide* pSlide = GetSlide(nIndex);
    if (!pSlide)
        return 0;
    // The index alone is not enough, as the current slide may have been hidden since it was shown.
    if (nIndex == m_nCurrent && pSlide->m_bWindowShown && pSlide->m_bPictureLoaded)
        return 1;
    // HideCurrent goes by m_nCurrent, so it must run before the index changes.
    HideCurrent();
    m_nCurrent = nIndex;
    Show(pSlide);
    if (m_pDisplay)
        m_pDisplay->SlideChanged(nIndex);
    return 1;
}

int CSlideTracker::SkipSlides(int n)
{
    // The count starts at the next slide: from slide 4, n = 0 aims at 5 and n = -2 at 3. A target
    // that starts a group is refused.
    const int nTarget = m_nCurrent + 1 + n;
    const CSlide* pTarget = GetSlide(nTarget);
    if (!pTarget || pTarget->m_bGroupStart)
        return 0;
    GoToSlide(nTarget);
    return 1;
}

int CSlideTracker::GoToPrevInGroup()
{
    const CSlide* pCurrent = GetCurrentSlide();
    if (!IsValidIndex(m_nCurrent - 1) || !pCurrent || pCurrent->m_bGroupStart)
        return 0;
    GoToSlide(m_nCurrent - 1);
    return 1;
}

void CSlideTracker::GoToFirstInGroup()
{
    const CSlide* pCurrent = GetCurrentSlide();
    if (!pCurrent || pCurrent->m_bGroupStart)
        return;
    int i = m_nCurrent;
    // If no start is found, i ends at -1, GoToSlide refuses it and the current slide stays.
    while (i >= 0 && !(GetSlide(i) && GetSlide(i)->m_bGroupStart))
        --i;
    GoToSlide(i);
}

void CSlideTracker::GoToLastInGroup()
{
    if (!GetCurrentSlide() || IsLastInGroup(m_nCurrent))
        return;
    int i = m_nCurrent;
    while (i < GetCount() - 1 && !IsLastInGroup(i))
        ++i;
    GoToSlide(i);
}

int CSlideTracker::JumpToSlide(LPCTSTR lpszFullName, BOOL bClearStack)
{
    const int i = FindSlide(lpszFullName);
    if (i < 0)
        return 0;
    // The stack is cleared only once the name is found; an unknown name leaves it as it was.
    if (bClearStack)
        ClearReturnStack();
    return GoToSlide(i);
}

int CSlideTracker::CallSlide(LPCTSTR lpszFullName)
{
    // The place to return to is saved first, because the jump overwrites m_nCurrent.
    PushReturn(m_nCurrent);
    JumpToSlide(lpszFullName, FALSE);
    return 1;
}

int CSlideTracker::ReturnFromCall(int n)
{
    if (n < 0 || n > GetCount() - 1)
        return 0;
    // With 2, 5 and 7 on the stack, n = 1 drops the 7 before the top is asked for, and n = 0 drops
    // nothing.
    PopReturns(n);
    GoToSlide(TopReturnIndex());
    return 1;
}

int CSlideTracker::PopAndJump(int n, LPCTSTR lpszFullName)
{
    PopReturns(n);
    return JumpToSlide(lpszFullName, FALSE);
}

void CSlideTracker::PushReturn(int nIndex)
{
    if (nIndex < 0)
        return;
    // A full stack loses its oldest entry, so the latest calls can still be returned from.
    if (GetReturnCount() >= kMaxReturns)
        m_Returns.erase(m_Returns.begin());
    m_Returns.push_back(nIndex);
}

void CSlideTracker::PopReturns(int n)
{
    if (n <= 0)
        return;
    // This test also keeps the subtraction below from wrapping: with 3 entries, n = 5 empties the
    // stack and n = 1 leaves the first two.
    if (n >= GetReturnCount())
        m_Returns.clear();
    else
        m_Returns.resize(m_Returns.size() - static_cast<size_t>(n));
}

void CSlideTracker::MakeNotGroupStart(int nIndex)
{
    if (CSlide* pSlide = GetSlide(nIndex))
        pSlide->m_bGroupStart = FALSE;
}

void CSlideTracker::RemoveEntry(int nIndex)
{
    // The index must be valid, as the erase below does not check it; the callers test it first.
    DeleteSlideAt(nIndex);
    m_Slides.erase(m_Slides.begin() + nIndex);
}

int CSlideTracker::RemoveGroup(std::vector<CString>* pRows, int nStart)
{
    if (!GetSlide(nStart))
        return 0;
    auto removeRow = [pRows](const CString& strName) {
        if (!pRows)
            return;
        const auto it = std::find_if(pRows->begin(), pRows->end(), [&](const CString& row) {
            return row.Left(strName.GetLength()).CompareNoCase(strName) == 0;
        });
        if (it != pRows->end())
            pRows->erase(it);
    };
    BOOL bFirst = TRUE;
    // nStart stays put, since each removal brings the next slide to it. With starts at 3 and 5,
    // slides 3 and 4 go; the old slide 5 then stands at 3 and ends the loop. bFirst lets the
    // group's own start be removed.
    while (nStart < GetCount()) {
        const CSlide* pSlide = GetSlide(nStart);
        if (!pSlide)
            return 0;
        if (!bFirst && pSlide->m_bGroupStart)
            break;
        bFirst = FALSE;
        CString strName;
        GetSlideNames(nStart, nullptr, &strName);
        removeRow(strName);
        RemoveEntry(nStart);
    }
    m_Slides.shrink_to_fit();
    // The stack holds indexes, which no longer stand for the same slides.
    ClearReturnStack();
    return 1;
}

int CSlideTracker::RemoveSlide(int nIndex)
{
    CSlide* pSlide = GetSlide(nIndex);
    if (!pSlide)
        return 0;
    CSlide* pNext = GetSlide(nIndex + 1);
    // When a group loses its first slide, the next one becomes its start; otherwise the rest would
    // fall to the group before. If the next slide is itself a start, the group goes with its only
    // slide.
    if (pSlide->m_bGroupStart && pNext && !pNext->m_bGroupStart)
        pNext->m_bGroupStart = TRUE;
    RemoveEntry(nIndex);
    if (nIndex <= m_nCurrent && m_pDisplay)
        m_pDisplay->Invalidate();
    m_Slides.shrink_to_fit();
    return 1;
}

void CSlideTracker::RemoveSlides(std::vector<int> indexes)
{
    // Sorting and dropping repeats turns 4, 1, 4 into 1, 4, and the loop then removes 4 before 1.
    // Rising order would shift the later indexes, and a repeat would take a neighbour too.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    BOOL bRedraw = FALSE;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (!IsValidIndex(*it))
            continue;
        RemoveEntry(*it);
        bRedraw = bRedraw || *it <= m_nCurrent;
    }
    m_Slides.shrink_to_fit();
    // The current index is pulled back to the last slide. An empty series gives -1 here, which the
    // next test turns into 0.
    if (m_nCurrent > GetCount() - 1)
        m_nCurrent = GetCount() - 1;
    if (m_nCurrent < 0)
        m_nCurrent = 0;
    if (bRedraw && m_pDisplay)
        m_pDisplay->Invalidate();
}

void CSlideTracker::DeleteSlideAt(int nIndex)
{
    if (!IsValidIndex(nIndex))
        return;
    auto& entry = m_Slides[static_cast<size_t>(nIndex)];
    // The picture and window go; the slide object itself lives on while a
    // repeated entry still holds it, and is freed with the last one.
    Hide(entry.get());
    entry.reset();
}

int CSlideTracker::RepeatSlide(int nIndex)
{
    if (!IsValidIndex(nIndex))
        return 0;
    // Both entries share one slide object, so a new time, name or file set through one shows in
    // the other.
    const std::shared_ptr<CSlide> pSlide = m_Slides[static_cast<size_t>(nIndex)];
    m_Slides.insert(m_Slides.begin() + nIndex + 1, pSlide);
    return 1;
}

void CSlideTracker::ShowFirstSlide()
{
    HideCurrent();
    m_nCurrent = 0;
    Show(GetCurrentSlide());
}

void CSlideTracker::ShowPrevSlide()
{
    HideCurrent();
    if (--m_nCurrent < 0) {
        m_nCurrent = 0;
        return;
    }
    Show(GetCurrentSlide());
}

void CSlideTracker::ShowNextSlide()
{
    HideCurrent();
    if (++m_nCurrent >= GetCount())
        m_nCurrent = std::max(GetCount() - 1, 0);
    else
        Show(GetCurrentSlide());
    if (m_pDisplay)
        m_pDisplay->SlideChanged(m_nCurrent);
}

void CSlideTracker::ShowLastSlide()
{
    HideCurrent();
    m_nCurrent = std::max(GetCount() - 1, 0);
    Show(GetCurrentSlide());
}

BOOL CSlideTracker::StartShow()
{
    const CSlide* pSlide = GetCurrentSlide();
    if (!pSlide)
        return FALSE;
    // Only the timer starts here; the current slide is not shown by this call.
    if (m_pDisplay)
        m_pDisplay->SetShowTimer(pSlide->m_nDisplayTime);
    m_bRunning = TRUE;
    return TRUE;
}

void CSlideTracker::EndShow()
{
    if (m_pDisplay)
        m_pDisplay->KillShowTimer();
    m_bRunning = FALSE;
}

void CSlideTracker::OnShowTimer()
{
    const CSlide* pSlide = GetCurrentSlide();
    // The show ends before any move when the group is over, no slide is current or its time is 0.
    // As this is tested when the timer fires, a group's last slide still gets its full time.
    if ((m_bStopAtGroupEnd && IsLastInGroup(-1)) || !pSlide || pSlide->m_nDisplayTime == 0) {
        EndShow();
        return;
    }
    // A slide whose picture cannot be shown is passed over (its display
    // has told it); a show whose last slides all are ends on the slide
    // before them.
    const int nShown = m_nCurrent;
    ShowNextSlide();
    // The loop stops at the last slide, or at the end of the group when the show must stay in it,
    // even if that slide is unshown too.
    while (m_nCurrent < GetCount() - 1 && GetCurrentSlide() && GetCurrentSlide()->m_bUnshown &&
           !(m_bStopAtGroupEnd && IsLastInGroup(-1)))
        ShowNextSlide();
    // From slide 1, with 2 and 3 unshown and 4 the last, a good slide 4 stays up; if 4 is unshown
    // as well, slide 1 comes back and the show ends.
    if (GetCurrentSlide() && GetCurrentSlide()->m_bUnshown && m_nCurrent != nShown) {
        HideCurrent();
        m_nCurrent = nShown;
        Show(GetCurrentSlide());
        if (m_pDisplay)
            m_pDisplay->SlideChanged(m_nCurrent);
        EndShow();
        return;
    }
    if (m_pDisplay) {
        // Each slide has its own time, so the old timer is replaced by one for the slide now
        // current.
        m_pDisplay->KillShowTimer();
        m_pDisplay->SetShowTimer(GetSlideTime(m_nCurrent));
    }
    // Nothing follows the last slide, so the timer just set is killed and the slide stays up.
    if (m_nCurrent == GetCount() - 1)
        EndShow();
}
