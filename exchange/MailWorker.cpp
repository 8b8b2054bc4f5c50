/*
 * Interrupts and ends a mail worker thread.
 */
#include "exchange/MailWorker.h"

void InterruptMailStep(std::atomic<BOOL>& bAbort, CSMTPSocket* pClient)
{
    bAbort = TRUE;
    if (pClient)
        pClient->Interrupt();
}

void StopMailWorker(std::mutex& lock, std::condition_variable& wake, std::thread& worker, std::atomic<BOOL>& bQuit,
                    std::atomic<BOOL>& bAbort, const std::unique_ptr<CSMTPSocket>& pClient)
{
    {
        // The client pointer is read under its lock.
        std::lock_guard<std::mutex> guard(lock);
        bQuit = TRUE;
        InterruptMailStep(bAbort, pClient.get());
    }
    wake.notify_all();
    // Joined after the lock is released, so a worker that needs it can still finish.
    if (worker.joinable())
        worker.join();
}
