/*
 * Wraps one socket in an invisible child window, so that its notifications arrive as window
 * messages. The shared state is m_nSocket: Connect or Attach fills it, the wrappers work on it,
 * and Close or Detach sets it back to INVALID_SOCKET_HANDLE. A negative handle counts as no
 * socket. AsyncSelect aims the events at this window, and WindowProc hands them to the parent. A
 * socket made by hand goes through CreateSocket and Attach first, then Bind and Listen, or
 * ConnectTo.
 */
#include "exchange/SocketClientWnd.h"

#include "platform/core/Modal.h"

#include <cstdlib>

namespace {
// The sockets stay usable while any window lives.
int g_nInstances = 0;
} // namespace

CSocketClientWnd::CSocketClientWnd(CWnd* pParent)
{
    // The window has to exist before AsyncSelect, which names its handle as the receiver of the
    // events.
    Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), pParent, 0);
    ++g_nInstances;
}

CSocketClientWnd::~CSocketClientWnd()
{
    // The socket goes before the window that receives its events.
    Close();
    --g_nInstances;
    DestroyWindow();
}

int CSocketClientWnd::GetInstanceCount()
{
    return g_nInstances;
}

int CSocketClientWnd::Connect(const CString& strHost, const CString& strPort)
{
    // strtoul stops at the first character that is no digit and gives 0 for text without a number:
    // "25x" means port 25, while "smtp" (0) and "70000" (above 65535) end in -1 without a message.
    const UINT nPort = static_cast<UINT>(std::strtoul(strPort.GetString(), nullptr, 10));
    CString strName = strHost;
    strName.TrimLeft(' ');
    if (strName.IsEmpty() || nPort == 0 || nPort > 65535)
        return -1;
    platform::net::ConnectError error;
    const int nSocket = platform::net::ConnectTcp(strName, nPort, error, m_nConnectTimeout);
    switch (error) {
    case platform::net::ConnectError::None:
        // The old socket is given up once the new one stands; a failed connect leaves it in place.
        Close();
        m_nSocket = nSocket;
        return nSocket;
    case platform::net::ConnectError::Lookup:
        AfxMessageBox("Error: Connecting to " + strName + ".", MB_ICONSTOP);
        return -1;
    case platform::net::ConnectError::NoSocket:
        AfxMessageBox("Error opening stream socket", MB_ICONSTOP);
        return -1;
    default:
        AfxMessageBox("Cannot connect to " + strName + " on port " + strPort, MB_ICONSTOP);
        return -1;
    }
}

BOOL CSocketClientWnd::AsyncSelect(long lEvents)
{
    if (m_nSocket < 0)
        return FALSE;
    return platform::net::SelectSocketEvents(m_nSocket, GetSafeHwnd(), WM_SOCKET_EVENT, lEvents);
}

// The event is sent, not posted, so the parent has dealt with it before this returns. Without a
// parent it is dropped.
LRESULT CSocketClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SOCKET_EVENT) {
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_SOCKET_EVENT, wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Takes over the socket, which the destructor will close; one held before is closed first.
void CSocketClientWnd::Attach(int nSocket)
{
    Close();
    m_nSocket = nSocket;
}

// Hands the socket to the caller, who must close it. Emptying the member keeps the destructor from
// closing it too.
int CSocketClientWnd::Detach()
{
    const int n = m_nSocket;
    m_nSocket = platform::net::INVALID_SOCKET_HANDLE;
    return n;
}

void CSocketClientWnd::Close()
{
    Close(m_nSocket);
}

// Resets the caller's variable as well, so closing the same variable twice does nothing the second
// time.
void CSocketClientWnd::Close(int& nSocket)
{
    if (nSocket >= 0)
        platform::net::CloseSocket(nSocket);
    nSocket = platform::net::INVALID_SOCKET_HANDLE;
}

int CSocketClientWnd::Send(const void* pData, int nLength)
{
    return m_nSocket < 0 ? 0 : platform::net::SendSocket(m_nSocket, pData, nLength);
}

int CSocketClientWnd::Receive(void* pData, int nLength)
{
    return platform::net::ReceiveSocket(m_nSocket, pData, nLength);
}

BOOL CSocketClientWnd::ShutDown()
{
    return m_nSocket < 0 ? FALSE : platform::net::ShutDownSocket(m_nSocket);
}

// The accepted socket is not kept here: it belongs to the caller, and m_nSocket goes on listening.
int CSocketClientWnd::Accept(SocketAddress* pPeer)
{
    return m_nSocket < 0 ? -1 : platform::net::AcceptSocket(m_nSocket, pPeer);
}

BOOL CSocketClientWnd::Bind(const SocketAddress& address)
{
    return m_nSocket < 0 ? FALSE : platform::net::BindSocket(m_nSocket, address);
}

BOOL CSocketClientWnd::ConnectTo(const SocketAddress& address)
{
    return ConnectTo(m_nSocket, address);
}

BOOL CSocketClientWnd::ConnectTo(int nSocket, const SocketAddress& address)
{
    return nSocket < 0 ? FALSE : platform::net::ConnectSocket(nSocket, address, m_nConnectTimeout);
}

BOOL CSocketClientWnd::Listen(int nBacklog)
{
    return m_nSocket < 0 ? FALSE : platform::net::ListenSocket(m_nSocket, nBacklog);
}

BOOL CSocketClientWnd::GetSocketName(SocketAddress& address)
{
    return m_nSocket < 0 ? FALSE : platform::net::GetSocketName(m_nSocket, address);
}

int CSocketClientWnd::Select(BOOL bRead, BOOL bWrite, UINT nTimeoutMs)
{
    return m_nSocket < 0 ? 0 : platform::net::SelectSocket(m_nSocket, bRead, bWrite, nTimeoutMs);
}

int CSocketClientWnd::SendTo(const void* pData, int nLength, const SocketAddress& to)
{
    return m_nSocket < 0 ? 0 : platform::net::SendSocketTo(m_nSocket, pData, nLength, to);
}

int CSocketClientWnd::ReceiveFrom(void* pData, int nLength, SocketAddress* pFrom)
{
    return platform::net::ReceiveSocketFrom(m_nSocket, pData, nLength, pFrom);
}

BOOL CSocketClientWnd::SetOption(SocketOption option, int nValue)
{
    return m_nSocket < 0 ? FALSE : platform::net::SetSocketOption(m_nSocket, option, nValue);
}

// The new socket is not stored; the caller owns it until it is passed to Attach.
int CSocketClientWnd::CreateSocket(BOOL bStream)
{
    return platform::net::CreateSocket(bStream);
}
