// CSocketClientWnd: a hidden child window that owns one TCP socket for code
// that talks to a server itself: it connects to a host and port given as
// text (with messages for the user), wraps the socket calls, and passes the
// socket's events on to its parent as WM_USER+4 (wParam the socket, lParam
// the event).
#pragma once

#include "platform/net/SocketApi.h"
#include "platform/ui/Wnd.h"

constexpr UINT WM_SOCKET_EVENT = 0x0404; // WM_USER + 4

class CSocketClientWnd : public CWnd {
public:
    explicit CSocketClientWnd(CWnd* pParent);
    ~CSocketClientWnd() override;

    // The connected socket, or -1 (after a message when the host could not
    // be found or reached).
    int Connect(const CString& strHost, const CString& strPort);
    BOOL AsyncSelect(long lEvents);
    void Attach(int nSocket);
    int Detach();
    void Close();
    void Close(int& nSocket);
    int Send(const void* pData, int nLength);
    int Receive(void* pData, int nLength);
    BOOL ShutDown();
    int GetSocket() const { return m_nSocket; }
    static int GetInstanceCount();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_nSocket = platform::net::INVALID_SOCKET_HANDLE;
};
