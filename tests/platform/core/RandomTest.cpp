/*
 * Pins the random generator to fixed sequences for known seeds, checks its range, and shows that a
 * new thread has its own state, untouched by the seed set in the calling thread.
 */
#include "platform/core/Random.h"
#include "platform/core/WinThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> FirstFive()
{
    std::vector<int> v;
    for (int i = 0; i < 5; ++i)
        v.push_back(AppRand());
    return v;
}

TEST(Random, SequenceOfTheCLibrary)
{
    AppSrand(1);
    EXPECT_EQ(FirstFive(), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    AppSrand(1);
    EXPECT_EQ(AppRand(), 41);
    AppSrand(0);
    EXPECT_EQ(AppRand(), 38);
}

TEST(Random, ValuesStayInRange)
{
    AppSrand(0xDEADBEEF);
    for (int i = 0; i < 100000; ++i) {
        const int v = AppRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, APP_RAND_MAX);
    }
}

UINT FirstOfNewThread(LPVOID p)
{
    *static_cast<std::vector<int>*>(p) = FirstFive();
    return 0;
}

TEST(Random, EachThreadStartsFromSeedOne)
{
    AppSrand(777);
    AppRand();
    std::vector<int> seen;
    // Started suspended so that auto-delete can be switched off before the thread runs; otherwise
    // the object and its handle could be gone before the wait.
    CWinThread* t = AfxBeginThread(FirstOfNewThread, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    WaitForSingleObject(t->m_hThread, INFINITE);
    delete t;
    EXPECT_EQ(seen, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

} // namespace
