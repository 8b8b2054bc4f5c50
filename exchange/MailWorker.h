// The worker thread a mail sender sends on (the Send Mail dialogs, the
// background sender): how the step in progress is broken off, and how the
// worker is ended when its owner goes away.
#pragma once

#include "exchange/SMTPSocket.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Breaks off the step the worker is in: raises the abort flag and makes the
// connection's step in progress fail at once, when there is a connection.
// The caller holds the lock that guards the connection.
void InterruptMailStep(std::atomic<BOOL>& bAbort, CSMTPSocket* pClient);

// Ends the worker for good: under the lock, raises the quit flag and breaks
// off its step; then wakes it and waits until it has returned.
void StopMailWorker(std::mutex& lock, std::condition_variable& wake, std::thread& worker, std::atomic<BOOL>& bQuit,
                    std::atomic<BOOL>& bAbort, const std::unique_ptr<CSMTPSocket>& pClient);
