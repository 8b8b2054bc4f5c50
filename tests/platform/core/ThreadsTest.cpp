/*
 * Exercises Win32 and MFC style events, mutexes, critical sections, threads, interlocked
 * operations and clocks, using real threads. Functions with the UINT(LPVOID) signature serve as
 * thread bodies and reach their shared state through that one pointer, so the state has to outlive
 * the thread's use of it. Tests that look at a thread object after it has run create it suspended,
 * clear m_bAutoDelete, resume it, wait on its handle and delete it themselves. A wait with a
 * timeout of 0 polls a state without blocking.
 */
#include "platform/core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(Events, AutoResetIsTakenByOneWait)
{
    // A default CEvent starts unsignalled and auto-reset, so the single SetEvent below satisfies
    // one wait and is used up by it.
    CEvent event;
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    event.SetEvent();
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(Events, ManualResetStaysSignalledUntilReset)
{
    // The arguments are the initial state, then manual reset: this event starts signalled and
    // successful waits do not consume the signal.
    CEvent event(TRUE, TRUE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    event.ResetEvent();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // A pulse with nobody waiting leaves it reset.
    event.PulseEvent();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

UINT WaitAndReport(LPVOID p)
{
    // Element 0 is the event to wait for and element 1 reports the waking; the wait's result
    // becomes the thread's exit code.
    auto* events = static_cast<CEvent**>(p);
    const DWORD r = WaitForSingleObject(*events[0], INFINITE);
    events[1]->SetEvent();
    return r;
}

TEST(Events, PulseReleasesAWaiterAndLeavesTheEventReset)
{
    for (BOOL manual : {FALSE, TRUE}) {
        CEvent event(FALSE, manual);
        CEvent done;
        CEvent* events[2] = {&event, &done};
        ASSERT_NE(AfxBeginThread(WaitAndReport, events), nullptr);
        // A pulse before the waiter waits is lost, so pulse until it wakes.
        while (WaitForSingleObject(done, 1) == WAIT_TIMEOUT)
            event.PulseEvent();
        // The loop may send one pulse or many, yet none may leave a signal behind for either reset
        // kind; the message tells which kind failed.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << manual;
    }
}

TEST(Waits, MultipleObjectsAnyAndAll)
{
    // Here a is auto-reset and b manual-reset, both unsignalled, so a successful wait can change
    // only a.
    CEvent a, b(FALSE, TRUE);
    HANDLE both[2] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    b.SetEvent();
    // With only index 1 signalled, waiting for either succeeds and names that index, while waiting
    // for both times out.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    a.SetEvent();
    // The lowest signalled index is reported.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    // The wait before this one took the signal of a, so a must be set again before a wait for both
    // can succeed.
    a.SetEvent();
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    // Waiting for all took the auto-reset one and left the manual one.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
}

TEST(Waits, ClosedOrUnknownHandlesFail)
{
    HANDLE h = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(h));
    // Closing the last handle ends the object, so the same value now makes a wait fail, although
    // the event was signalled when it was closed.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x12345)));
    // A count of zero is a failed wait, not an immediate success or a timeout.
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
}

TEST(Waits, NamedObjectsAreSharedWithinTheProcess)
{
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, "breval-test-event");
    // The last error tells a new object from an existing one, since both calls return a handle; it
    // must be read before another call can change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateEvent(nullptr, TRUE, FALSE, "breval-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(platform::oserr::ERROR_ALREADY_EXISTS));
    // Two different handles refer to one event, so setting it through a is seen through b.
    EXPECT_NE(a, b);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(CreateMutex(nullptr, FALSE, "breval-test-event"), nullptr); // a name of another kind
    CloseHandle(a);
    CloseHandle(b);
    // With both handles closed the name is gone, so there is nothing left to open.
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "breval-test-event"), nullptr);
}

// One job for Square: the test fills input, the thread writes output and then sets done. Setting
// done last is what lets the test read output as soon as its wait on done returns.
struct Work {
    int input = 0;
    int output = 0;
    CEvent done;
};

UINT Square(LPVOID p)
{
    auto* work = static_cast<Work*>(p);
    work->output = work->input * work->input;
    work->done.SetEvent();
    return 0;
}

TEST(Threads, WorkerGetsItsPointerArgument)
{
    Work work;
    work.input = 12;
    CWinThread* thread = AfxBeginThread(Square, &work);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(work.done, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(work.output, 144);
    // The object deletes itself (auto-delete); nothing to clean up here.
}

TEST(Threads, AHandleCopiedFromAnAutoDeletedThreadStaysWaitable)
{
    Work work;
    // While suspended, the thread cannot end and delete its object, so m_hThread can still be read
    // from it.
    CWinThread* thread = AfxBeginThread(Square, &work, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    const HANDLE handle = thread->m_hThread;
    thread->ResumeThread(); // from here on the object may be gone
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    // Preset to another value, so that the 0 checked below must have come from the call.
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeThread(handle, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// The exit code travels in the pointer value itself. Code 7 leaves through AfxEndThread, which
// does not return, and other codes through the plain return, so the test covers both ways of
// ending.
UINT ExitWith(LPVOID p)
{
    const auto code = static_cast<UINT>(reinterpret_cast<uintptr_t>(p));
    if (code == 7)
        AfxEndThread(code);
    return code;
}

TEST(Threads, WaitingThroughTheHandleAndExitCodes)
{
    for (UINT code : {3u, 7u}) {
        CWinThread* thread = AfxBeginThread(ExitWith, reinterpret_cast<LPVOID>(uintptr_t{code}),
                                            THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(thread, nullptr);
        thread->m_bAutoDelete = FALSE;
        EXPECT_NE(thread->m_nThreadID, 0u);
        EXPECT_NE(thread->m_nThreadID, GetCurrentThreadId());
        DWORD exitCode = 0;
        // A thread that is suspended before its first step has not ended: its exit code is
        // STILL_ACTIVE and its handle is not signalled.
        EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &exitCode));
        EXPECT_EQ(exitCode, STILL_ACTIVE);
        EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_TIMEOUT);
        // ResumeThread returns the suspend count from before the call, so 1 means that the thread
        // was suspended once and now runs.
        EXPECT_EQ(thread->ResumeThread(), 1u);
        ASSERT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &exitCode));
        EXPECT_EQ(exitCode, code);
        delete thread;
    }
}

// Stores the priority the thread sees for itself, then lowers it, so the test can check both
// directions: the creator's setting reaches the thread, and the thread's own change is seen from
// outside.
UINT ReportPriority(LPVOID p)
{
    *static_cast<int*>(p) = GetThreadPriority(GetCurrentThread());
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    return 0;
}

TEST(Threads, PriorityIsRememberedPerThread)
{
    int seen = 0;
    CWinThread* thread = AfxBeginThread(ReportPriority, &seen, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_TRUE(thread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL));
    thread->ResumeThread();
    WaitForSingleObject(thread->m_hThread, INFINITE);
    EXPECT_EQ(seen, THREAD_PRIORITY_ABOVE_NORMAL);
    // The thread has ended, but its object still answers with the last priority set, the one the
    // thread gave itself.
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_LOWEST);
    EXPECT_FALSE(thread->SetThreadPriority(42));
    delete thread;

    // The calling thread, by its pseudo-handle (left as it was).
    const int before = GetThreadPriority(GetCurrentThread());
    EXPECT_NE(before, THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
    SetThreadPriority(GetCurrentThread(), before);
}

// The question and answer of one TryLock thread: what to lock, how many milliseconds to wait, and
// whether the lock was obtained.
struct MutexProbe {
    CSyncObject* object;
    DWORD timeout;
    BOOL locked = FALSE;
};

UINT TryLock(LPVOID p)
{
    auto* probe = static_cast<MutexProbe*>(p);
    // The destructor of CSingleLock releases a lock that was obtained, so a successful probe does
    // not leave the object held.
    CSingleLock lock(probe->object);
    probe->locked = lock.Lock(probe->timeout);
    return 0;
}

// Tries the lock from a second thread, because a recursive lock would let its own holder in again
// and prove nothing. It returns only after that thread has ended, so the probe can live on the
// stack and its result can be read directly.
BOOL LockedByAnotherThread(CSyncObject& object, DWORD timeout)
{
    MutexProbe probe{&object, timeout};
    CWinThread* thread = AfxBeginThread(TryLock, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
    return probe.locked;
}

TEST(Locks, MutexIsRecursiveAndExcludesOtherThreads)
{
    CMutex mutex;
    CSingleLock outer(&mutex, TRUE);
    EXPECT_TRUE(outer.IsLocked());
    // The count goes from 1, held through outer, to 2. The direct Unlock brings it back to 1 and
    // outer.Unlock to 0, and only then does the other thread get in.
    EXPECT_TRUE(mutex.Lock(0)); // nested
    EXPECT_FALSE(LockedByAnotherThread(mutex, 10));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(LockedByAnotherThread(mutex, 0)); // still held once
    EXPECT_TRUE(outer.Unlock());
    EXPECT_FALSE(outer.IsLocked());
    EXPECT_TRUE(LockedByAnotherThread(mutex, INFINITE));
    // Releasing a mutex one does not own fails.
    EXPECT_FALSE(mutex.Unlock());
}

TEST(Locks, NamedMutexesShareOneLock)
{
    CMutex a(FALSE, "breval-test-mutex");
    CMutex b(FALSE, "breval-test-mutex");
    CSingleLock lock(&a, TRUE);
    EXPECT_FALSE(LockedByAnotherThread(b, 0));
    lock.Unlock();
    EXPECT_TRUE(LockedByAnotherThread(b, INFINITE));
}

// Ends while it still owns the mutex, by locking it directly; a CSingleLock would release it on
// the way out.
UINT LockAndQuit(LPVOID p)
{
    static_cast<CMutex*>(p)->Lock();
    return 0;
}

TEST(Locks, AMutexLeftByAnEndedThreadIsAbandoned)
{
    CMutex mutex;
    CWinThread* thread = AfxBeginThread(LockAndQuit, &mutex, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
    // WAIT_ABANDONED still makes the waiter the owner, so an Unlock has to follow. The state is
    // reported once: the next wait gives an ordinary WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    mutex.Unlock();
}

TEST(Locks, CriticalSectionWithTimeOut)
{
    CCriticalSection section;
    CSingleLock lock(&section, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    // The limit of 10 ms lets the probe give up; without it, the test would wait for a thread that
    // waits for the test.
    EXPECT_FALSE(LockedByAnotherThread(section, 10));
    lock.Unlock();
    EXPECT_TRUE(LockedByAnotherThread(section, INFINITE));
}

// Shared by the CountUp threads. The start event is manual-reset, so one SetEvent releases them
// all together; an auto-reset event would let a single thread through.
struct Counter {
    LONG volatile value = 0;
    CEvent start{FALSE, TRUE};
};

UINT CountUp(LPVOID p)
{
    auto* counter = static_cast<Counter*>(p);
    WaitForSingleObject(counter->start, INFINITE);
    for (int i = 0; i < 10000; ++i)
        InterlockedIncrement(&counter->value);
    return 0;
}

TEST(Atomics, InterlockedOperations)
{
    Counter counter;
    CWinThread* threads[4];
    HANDLE handles[4];
    for (int i = 0; i < 4; ++i) {
        threads[i] = AfxBeginThread(CountUp, &counter, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        threads[i]->m_bAutoDelete = FALSE;
        handles[i] = threads[i]->m_hThread;
        threads[i]->ResumeThread();
    }
    counter.start.SetEvent();
    EXPECT_EQ(WaitForMultipleObjects(4, handles, TRUE, INFINITE), WAIT_OBJECT_0);
    for (auto* t : threads)
        delete t;
    // Four threads with 10000 increments each: one lost update would leave the total below 40000.
    EXPECT_EQ(counter.value, 40000);

    LONG v = 5;
    // Decrement returns the new value, while the exchanges return the old one. The first compare
    // expects 8 but finds 9, so v stays 9; the second finds the 9 it expects and stores 1.
    EXPECT_EQ(InterlockedDecrement(&v), 4);
    EXPECT_EQ(InterlockedExchange(&v, 9), 4);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
}

TEST(Clocks, CountersAdvanceAndTheFrequencyIsNanoseconds)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000000LL);
    QueryPerformanceCounter(&a);
    const DWORD t0 = GetTickCount();
    Sleep(2);
    QueryPerformanceCounter(&b);
    EXPECT_GT(b.QuadPart, a.QuadPart);
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFE to 1 gives 3. A
    // small step backwards would give a value above 0x80000000.
    EXPECT_LT(GetTickCount() - t0, 0x80000000u); // not gone backwards
}

} // namespace
