/*
 * Keeps one process-wide flag, storing any nonzero value as TRUE.
 */
#include "shell/ProgramMode.h"

namespace {
BOOL g_bWriterMode = FALSE;
}

BOOL IsWriterMode()
{
    return g_bWriterMode;
}

void SetWriterMode(BOOL bWriter)
{
    g_bWriterMode = bWriter ? TRUE : FALSE;
}
