// CEvent: an event the program's threads signal each other with.
#pragma once

#include "platform/core/SyncObject.h"

class CEvent : public CSyncObject {
public:
    // bInitiallyOwn: starts signalled. bManualReset: stays signalled until
    // ResetEvent; otherwise the first wait that sees it resets it.
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    ~CEvent() override;

    BOOL SetEvent();
    BOOL PulseEvent();
    BOOL ResetEvent();
    BOOL Unlock() override;
};
