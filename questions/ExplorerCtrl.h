// CExplorerCtrl: the web-browser element of a page. It shows one configured
// address, reloads it on a period, and, when hypertext jumps are off,
// refuses every navigation of the top frame to any other address. Its
// question holder creates it, gives it the element's record, navigates it,
// ticks its reload clock and opens its configuration.
#pragma once

#include "platform/web/WebBrowser.h"

class CDataChunk;

// Record variables of the browser.
constexpr int DC_EXPLORER_RELOAD = 16001;
constexpr int DC_EXPLORER_JUMPS = 16002;
constexpr int DC_EXPLORER_URL = 16003;

// The longest address kept (the stored form's buffer less its terminator).
constexpr int EXPLORER_URL_MAX = 259;
// Shorter reload periods are raised to this, so a page is not hammered.
constexpr int EXPLORER_MIN_RELOAD = 20;

class CExplorerCtrl : public CWebBrowser {
public:
    CExplorerCtrl();
    ~CExplorerCtrl() override;

    // Keeps the id, then creates the browser window.
    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The element's record (the holder's); without one nothing is loaded or
    // saved.
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    // 1 writes the settings into the record, 0 reads them.
    void UpdateDataChunk(BOOL bSave);
    // Goes to the configured address (nothing when it is empty). Only web
    // addresses (http, https, a data: page) are shown as they stand; a file
    // of this computer is shown once the reader agreed to it (asked once
    // per course and file in a run, after the page has come onto the
    // screen); any other address (javascript: and the like) is not loaded.
    void NavigateToUrl();
    // The course the element belongs to (its file): the reader's answer
    // about a file of this computer holds for the course.
    void SetCourse(const CString& strCourse) { m_strCourse = strCourse; }
    // The answers given about files of this computer are forgotten: the
    // course they were given for is closed.
    static void ForgetLocalFileAnswers();
    // TRUE while the element stands for a file of this computer the reader
    // chose not to see: its window is hidden, and the holder shows in its
    // place that the page was not shown and that a click asks again.
    BOOL IsRefused() const { return m_bRefused; }
    // Asks again about the refused file (a click on the holder's note).
    void AskAgain();
    // Once a second: reloads when the period has passed.
    void OnReloadTick();
    // The configuration dialog; TRUE when OK was chosen.
    BOOL Configure();

    // An address longer than the stored form holds is cut to its first 259
    // characters.
    void SetUrl(const CString& strUrl);
    const CString& GetUrl() const { return m_strUrl; }
    void SetJumpsEnabled(BOOL bEnabled) { m_bJumpsEnabled = bEnabled; }
    BOOL GetJumpsEnabled() const { return m_bJumpsEnabled; }
    void SetReloadPeriod(int nSeconds) { m_nReloadPeriod = nSeconds; }
    int GetReloadPeriod() const { return m_nReloadPeriod; }
    int GetReloadCounter() const { return m_nReloadCounter; }
    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }
    UINT GetControlId() const { return m_nControlId; }

    // TRUE for an address the top frame may show at all: a web address, or
    // the file of this computer the reader agreed to and the other files of
    // its folder and the folders below it.
    BOOL IsPageAddress(const CString& strUrl) const;
    // TRUE when the top frame may go to the address: always with jumps on,
    // else only to the configured address (compared without regard to case
    // or a closing slash; a file of this computer by its path).
    BOOL MayNavigateTo(const CString& strTarget) const;

    // The element in an HTML page: a DIV at the element's place holding an
    // IFRAME of the address.
    CString GetHtml(const CRect& rc) const;

    void OnBeforeNavigate(const CString& strUrl, BOOL& bCancel) override;
    // The keyboard goes back to the course's page, not to any of its texts.
    void OnKeysLeavePage() override;

protected:
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The file of this computer the address names, with its course: the
    // key of the reader's answer.
    CString AnswerKey() const;
    // Asks the reader now, unless the answer is known; the page then is
    // shown or refused.
    void AskAboutLocalFile();
    // Shows the file the reader agreed to, or the refusal.
    void ApplyAnswer(BOOL bYes);
    void SetRefused(BOOL bRefused);

    CDataChunk* m_pRecord = nullptr;
    CString m_strCourse;
    BOOL m_bRefused = FALSE;
    // The file of this computer the reader agreed to see here.
    CString m_strAllowedFile;
    UINT m_nControlId = 8000;
    CString m_strUrl;
    BOOL m_bJumpsEnabled = TRUE;
    int m_nReloadPeriod = 0;
    int m_nReloadCounter = 0;
    BOOL m_bDeleteRequested = FALSE;
};
