/*
 * Formats a line into a fixed buffer and hands it to the trace client, skipping the formatting
 * when no monitor is present or the channel is off. Channel 0 stands for no channel; longer text
 * is cut.
 */
#include "store/Trace.h"

#include "foundation/ZyntraceClient.h"

#include <cstdarg>
#include <cstdio>

static void Send(int nChannel, const char* pszFormat, va_list args)
{
    if (g_Zyntrace.IsMonitorMissing())
        return;
    if (nChannel > 0 && !g_Zyntrace.IsChannelEnabled(nChannel))
        return;
    char line[CZyntraceClient::kTextSize];
    vsnprintf(line, sizeof line, pszFormat, args);
    // Passed as an argument, so percent signs in the finished text are not interpreted again.
    if (nChannel > 0)
        g_Zyntrace.ChannelPrintf(nChannel, "%s", line);
    else
        g_Zyntrace.Printf("%s", line);
}

void StoreTrace(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    Send(0, pszFormat, args);
    va_end(args);
}

void StoreTraceChunk(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    Send(ZTRACE_CHANNEL_DATACHUNK, pszFormat, args);
    va_end(args);
}
