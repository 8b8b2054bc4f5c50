// Diagnostic lines of the store layer, sent through the program's trace
// client (nowhere unless the monitor runs).
#pragma once

#include "platform/core/Types.h"

void StoreTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// A line on the record's trace channel (sent only while it is enabled).
void StoreTraceChunk(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
