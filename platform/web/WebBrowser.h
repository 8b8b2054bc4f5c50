// CWebBrowser: a web browser window on a page: it shows one address,
// reloads it, and asks the program before the top frame goes to another
// address, which the program may refuse. The browser engine runs in its own
// helper processes; it is loaded with the first browser window made.
#pragma once

#include "platform/ui/Wnd.h"

class CWebBrowser : public CWnd {
public:
    CWebBrowser();
    ~CWebBrowser() override;

    // A child browser window; FALSE when the engine cannot be started.
    BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // Goes to the address (a web address, a page carried in a data:
    // address, a file: address or a file path); any other kind (javascript:
    // and the like) is not loaded. Does nothing without a window.
    void Navigate(const CString& strUrl);

    enum class AddressKind { Web, LocalFile, Other };
    // Web: an http or https address with a host, or a data: page (it has
    // no origin, so it reads nothing local); LocalFile: a file: address
    // or an absolute path; Other: everything else.
    static AddressKind KindOfAddress(const CString& strUrl);
    // The path of a file: address or an absolute path, made absolute and
    // plain ("a/../b" is "b"); empty for any other address.
    static CString LocalFileOf(const CString& strUrl);
    // Loads the shown address again.
    void Refresh();
    // The address shown (empty before the first navigation).
    CString GetLocationURL() const;
    // TRUE while a page is being loaded.
    BOOL IsBusy() const;
    // TRUE once the first browser window has loaded the engine.
    static BOOL IsEngineLoaded();
    // Loads the engine now, as the first browser window would (FALSE when it
    // cannot be loaded). The engine starts with the first page of it made in
    // the process, and the program readies it before then: a page of the
    // engine made outside these windows is made after this.
    static BOOL LoadEngine();
    // Lets the engine carry on loading the pages on their way while the
    // program draws without taking events (a page's transition): called
    // between the steps of such drawing. Nothing else of the program runs
    // meanwhile.
    static void LetEngineWork();

    // The page gives the keyboard back to the course (Escape it did not
    // use, or Tab in a page with nothing to take the keys): by default the
    // parent window takes it.
    virtual void OnKeysLeavePage();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Before the top frame goes to an address (link, script, reload, typed):
    // set bCancel to stay where it is. Frames inside the page are not asked.
    virtual void OnBeforeNavigate(const CString& strUrl, BOOL& bCancel) {}
    // After the top frame's page has loaded (bOk FALSE: it failed).
    virtual void OnNavigateComplete(const CString& strUrl, BOOL bOk) {}
};
