// Everything the program's threads use, in one include: starting threads,
// events, mutexes, critical sections, locks, waits, timing and atomics.
#pragma once

#include "platform/core/CriticalSection.h"
#include "platform/core/Event.h"
#include "platform/core/Interlocked.h"
#include "platform/core/Mutex.h"
#include "platform/core/SingleLock.h"
#include "platform/core/SyncObject.h"
#include "platform/core/Timing.h"
#include "platform/core/WinThread.h"
