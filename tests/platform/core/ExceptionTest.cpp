/*
 * Checks who frees an exception thrown by pointer, and how file errors are turned into causes and
 * text. A counter of live instances rises in the constructor and falls in the destructor, so a
 * leak leaves it above zero and a double release takes it below. The macro tests read it inside
 * the handler and after the closing macro, because the release happens between the two. The tests
 * that use the counter set it to zero first.
 */
#include "platform/core/Exception.h"
#include "platform/core/FileException.h"
#include "platform/core/MemoryException.h"

#include <gtest/gtest.h>

namespace {

int g_live = 0;

// Counts live instances, to see who frees a caught exception.
class CCountedException : public CFileException {
public:
    CCountedException() : CFileException(CFileException::diskFull) { ++g_live; }
    ~CCountedException() override { --g_live; }
};

} // namespace

TEST(TryCatch, CatchBlockFreesTheException)
{
    g_live = 0;
    int caught = 0;
    TRY
    {
        throw new CCountedException;
    }
    CATCH(CFileException, e)
    {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        ++caught;
    }
    END_CATCH
    EXPECT_EQ(caught, 1);
    // Nothing in the handler released the exception, so the macros did it on leaving the block.
    EXPECT_EQ(g_live, 0);
}

TEST(TryCatch, DeleteInsideCatchIsHarmless)
{
    g_live = 0;
    TRY
    {
        throw new CCountedException;
    }
    CATCH(CException, e)
    {
        // Inside the macros, Delete must not destroy the object at once, as the count of 1 shows;
        // the block's end still frees it exactly once.
        e->Delete();
        EXPECT_EQ(g_live, 1); // still readable until the block ends
    }
    END_CATCH
    EXPECT_EQ(g_live, 0);
}

TEST(TryCatch, AndCatchPicksTheMatchingClass)
{
    const char* which = "";
    TRY
    {
        AfxThrowMemoryException();
    }
    CATCH(CFileException, e)
    {
        which = "file";
    }
    // The first handler does not match a memory exception, so control moves on to this one.
    AND_CATCH(CMemoryException, e)
    {
        which = "memory";
    }
    END_CATCH
    EXPECT_STREQ(which, "memory");
}

TEST(TryCatch, ThrowLastPassesItOn)
{
    g_live = 0;
    int outer = 0;
    TRY
    {
        TRY
        {
            throw new CCountedException;
        }
        CATCH_ALL(e)
        {
            // Passing the exception on must skip the release at the end of the inner block; the
            // outer handler sees it still alive and its block frees it.
            THROW_LAST();
        }
        END_CATCH_ALL
    }
    CATCH(CFileException, e)
    {
        ++outer;
        EXPECT_EQ(g_live, 1);
    }
    END_CATCH
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(g_live, 0);
}

TEST(TryCatch, PlainCatchOwnsThePointer)
{
    g_live = 0;
    try {
        throw new CCountedException;
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
        // A plain catch has no closing macro to clean up, so without this call the instance would
        // leak.
        e->Delete();
    }
    EXPECT_EQ(g_live, 0);
}

TEST(FileExceptionText, MessageNamesTheFile)
{
    CFileException e(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "/tmp/x.qxc");
    char buf[200];
    ASSERT_TRUE(e.GetErrorMessage(buf, sizeof buf));
    EXPECT_STREQ(buf, "/tmp/x.qxc was not found.");
    // Five bytes hold four characters and the terminator; the text is cut to fit and the call
    // still succeeds.
    char tiny[5];
    ASSERT_TRUE(e.GetErrorMessage(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "/tmp");
}

TEST(FileExceptionText, PlatformCodesMapToCauses)
{
    struct Case {
        LONG code;
        int cause;
    };
    // The last two codes have no cause of their own and must come out as generic.
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound}, {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},  {ERROR_SEEK, CFileException::badSeek},
        {ERROR_WRITE_FAULT, CFileException::hardIO},          {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},          {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_INVALID_DATA, CFileException::generic},        {ERROR_OUTOFMEMORY, CFileException::generic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(c.code), c.cause) << c.code;
}
