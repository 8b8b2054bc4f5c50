// The internals shared by the handle-based objects of this layer (events,
// mutexes, threads). Only platform/core's sources include this.
//
// All waitable state is guarded by one process-wide lock, and every change
// of it wakes all waiters through one condition variable: a wait on several
// objects then needs no per-object bookkeeping. The program has a handful of
// threads, so the shared wake-up costs nothing worth measuring.
#pragma once

#include "platform/core/Handles.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

struct KernelObject {
    enum class Kind { Event, Mutex, Thread };
    explicit KernelObject(Kind k) : kind(k) {}
    virtual ~KernelObject() = default;

    // Under WaitLock(): could a wait by thread tid take the object now?
    virtual bool CanTake(DWORD tid, unsigned long long pulseSeen) const = 0;
    // Under WaitLock(): take it (reset an auto-reset event, own a mutex).
    // Returns true when the take found an abandoned mutex.
    virtual bool Take(DWORD tid) { return false; }
    // Under WaitLock(): a pulse generation recorded when a wait begins.
    virtual unsigned long long PulseGeneration() const { return 0; }

    const Kind kind;
    int waiters = 0; // threads inside a wait on this object, under WaitLock()
};

struct EventObject : KernelObject {
    EventObject(bool manual, bool initial) : KernelObject(Kind::Event), manualReset(manual), signaled(initial) {}
    bool CanTake(DWORD, unsigned long long pulseSeen) const override
    {
        return signaled || (manualReset && pulseSeen < pulseGeneration);
    }
    bool Take(DWORD) override
    {
        if (!manualReset)
            signaled = false;
        return false;
    }
    unsigned long long PulseGeneration() const override { return pulseGeneration; }

    const bool manualReset;
    bool signaled;
    unsigned long long pulseGeneration = 0;
};

struct MutexObject : KernelObject, std::enable_shared_from_this<MutexObject> {
    MutexObject() : KernelObject(Kind::Mutex) {}
    bool CanTake(DWORD tid, unsigned long long) const override { return owner == 0 || owner == tid; }
    bool Take(DWORD tid) override;

    DWORD owner = 0;
    unsigned count = 0;
    bool abandoned = false;
};

std::mutex& WaitLock();
std::condition_variable& WaitCondition();

// Registers the object and returns a new handle to it.
HANDLE NewHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle; null (and ERROR_INVALID_HANDLE set) when the
// handle is not open.
std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE h);

// Named objects of this process. FindNamed returns null when no live object
// has the name; RegisterNamed remembers it.
std::shared_ptr<KernelObject> FindNamed(const std::string& name);
void RegisterNamed(const std::string& name, const std::shared_ptr<KernelObject>& object);

// The kernel's id of the calling thread.
DWORD CurrentThreadId();

} // namespace platform
