// The diagnostic trace client. Lines go to the external monitor "Zyntrace"
// when it runs and nowhere otherwise; an instance that once misses the
// monitor stays silent for the rest of its life, so tracing costs one flag
// test for users.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CZyntraceClient {
public:
    enum { kTextSize = 260, kMaxChannels = 256 };

    CZyntraceClient();
    ~CZyntraceClient();
    CZyntraceClient(const CZyntraceClient&) = delete;
    CZyntraceClient& operator=(const CZyntraceClient&) = delete;

    LRESULT Printf(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    LRESULT ChannelPrintf(int nChannel, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));

    BOOL EnableChannel(int nChannel);
    void DisableChannel(int nChannel);
    BOOL IsChannelEnabled(int nChannel) const;

    BOOL FindMonitor();
    LRESULT SendText();

    // Typed formatters and the message-name lookup.
    LRESULT Text(const char* psz);
    LRESULT Text(const CString& s);
    LRESULT Int(int n);
    LRESULT Int(const char* label, int n);
    LRESULT Uint(UINT n);
    LRESULT Uint(const char* label, UINT n);
    LRESULT Long(long n);
    LRESULT Long(const char* label, long n);
    LRESULT Double(double d);
    LRESULT Double(const char* label, double d);
    LRESULT Char(char c);
    LRESULT Char(const char* label, char c);
    LRESULT CharArray(const char* psz);
    LRESULT CharArray(const char* label, const char* psz);
    LRESULT String(const CString& s);
    LRESULT Rect(const RECT& r);
    LRESULT Rect(const char* label, const RECT& r);
    LRESULT Point(const POINT& p);
    LRESULT Point(const char* label, const POINT& p);
    LRESULT Window(const void* hWnd);
    LRESULT Window(const char* label, const void* hWnd);
    LRESULT Pointer(const void* p);
    LRESULT Pointer(const char* label, const void* p);
    LRESULT MessageName(UINT nMessage);

    // State, for diagnostics and tests.
    BOOL IsMonitorMissing() const { return m_bMonitorMissing; }
    int GetChannelCount() const { return m_nChannelCount; }
    const char* GetText() const { return m_szText; }
    int GetLookupCount() const { return m_nLookups; }

private:
    LRESULT FormatAndSend(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    LRESULT VFormatAndSend(const char* pszFormat, va_list args);

    // The copy-data record that travels with each line.
    struct CopyData {
        ULONG_PTR dwData;
        DWORD cbData;
        LPVOID lpData;
    };

    char m_szText[kTextSize];
    CopyData m_CopyData;
    int m_hMonitor;
    int m_bMonitorMissing;
    int m_Channels[kMaxChannels];
    int m_nChannelCount;
    int m_nLookups;
};

// The one instance every trace call uses.
extern CZyntraceClient g_Zyntrace;

// Trace channels in use.
constexpr int ZTRACE_CHANNEL_EDITOR = 1;
constexpr int ZTRACE_CHANNEL_DATACHUNK = 2;

// Sends "<name>: Entered" when made and "<name>: Exited" when destroyed.
class CTraceScope {
public:
    explicit CTraceScope(const char* pszName);
    ~CTraceScope();
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

private:
    CString m_strName;
    CZyntraceClient m_Client;
};
