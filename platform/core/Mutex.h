// CMutex: a recursive mutex owned by a thread; waitable with the other
// handles. A name shares one mutex among all CMutex objects of this process
// that use the same name.
#pragma once

#include "platform/core/SyncObject.h"

class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    ~CMutex() override;

    BOOL Unlock() override;
};
