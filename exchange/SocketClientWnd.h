// CSocketClientWnd: a hidden child window that owns one socket for code
// that talks to a server itself: it connects to a host and port given as
// text (with messages for the user; a peer that does not answer within the
// connect time-out counts as unreachable), wraps the socket calls, and
// passes the socket's events on to its parent as WM_USER+4 (wParam the
// socket, lParam the event).
//
// The wrappers of the own socket return at once without one: Accept with
// -1, the others with 0. Addresses and ports are in network byte order.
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

    using SocketAddress = platform::net::SocketAddress;
    using SocketOption = platform::net::SocketOption;
    // How long Connect waits for the peer (milliseconds).
    void SetConnectTimeout(UINT nMilliseconds) { m_nConnectTimeout = nMilliseconds; }
    UINT GetConnectTimeout() const { return m_nConnectTimeout; }
    // The next waiting connection of the own listening socket, or -1.
    int Accept(SocketAddress* pPeer = nullptr);
    BOOL Bind(const SocketAddress& address);
    // Connects the own socket (made by CreateSocket and attached) to an
    // address, within the connect time-out; a second form takes any socket.
    BOOL ConnectTo(const SocketAddress& address);
    BOOL ConnectTo(int nSocket, const SocketAddress& address);
    BOOL Listen(int nBacklog = 5);
    BOOL GetSocketName(SocketAddress& address);
    // 1 when the own socket is ready to be read (bRead) or written (bWrite)
    // within nTimeoutMs, 0 on time-out or without a socket, -1 on failure.
    int Select(BOOL bRead, BOOL bWrite, UINT nTimeoutMs);
    int SendTo(const void* pData, int nLength, const SocketAddress& to);
    int ReceiveFrom(void* pData, int nLength, SocketAddress* pFrom = nullptr);
    BOOL SetOption(SocketOption option, int nValue);

    // Without a socket.
    static int CreateSocket(BOOL bStream = TRUE);
    static WORD HostToNetwork16(WORD n) { return platform::net::HostToNetwork16(n); }
    static WORD NetworkToHost16(WORD n) { return platform::net::NetworkToHost16(n); }
    static DWORD HostToNetwork32(DWORD n) { return platform::net::HostToNetwork32(n); }
    static DWORD NetworkToHost32(DWORD n) { return platform::net::NetworkToHost32(n); }
    static BOOL DottedToAddress(const CString& strDotted, DWORD& nAddress)
    {
        return platform::net::DottedToAddress(strDotted, nAddress);
    }
    static CString AddressToDotted(DWORD nAddress) { return platform::net::AddressToDotted(nAddress); }
    static BOOL LookUpHost(const CString& strName, DWORD& nAddress)
    {
        return platform::net::LookUpHost(strName, nAddress);
    }
    static CString GetLocalHostName() { return platform::net::GetLocalHostName(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_nSocket = platform::net::INVALID_SOCKET_HANDLE;
    UINT m_nConnectTimeout = platform::net::DEFAULT_CONNECT_TIMEOUT;
};
