// CException and the framework's TRY/CATCH macros over C++ exceptions.
//
// Framework exceptions are thrown as POINTERS to heap objects, as the
// framework does: `throw new CFileException(...)` or AfxThrowFileException.
//   - Caught with TRY/CATCH/AND_CATCH/END_CATCH (or CATCH_ALL), the exception
//     is deleted automatically when the CATCH block is left; calling
//     e->Delete() inside it anyway is harmless. THROW_LAST() passes it on.
//   - Caught with a plain C++ `catch (CFileException* e)`, the handler owns
//     it and must call e->Delete().
// Catching a base pointer (`CATCH(CException, e)`) catches every derived
// exception.
#pragma once

#include "platform/core/Modal.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    ~CException() override;

    // Frees the exception when it was made with new (bAutoDelete TRUE).
    void Delete();

    // The message for the user into lpszError (at most nMaxError bytes with
    // the terminator). FALSE when there is no message.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
    // Shows the message in a message box (nMessageID: the string-table text
    // to use when the exception has none); returns the box's answer.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;

    // Bookkeeping of the CATCH macros (see above); not for callers.
    int m_nCatchGuards = 0;
    bool m_bDeleteRequested = false;
};

namespace platform {

// Deletes the caught exception when the CATCH block that made it ends,
// unless THROW_LAST passed it on.
class ExceptionCatchGuard {
public:
    explicit ExceptionCatchGuard(CException* e);
    ~ExceptionCatchGuard();
    void Release() { m_released = true; }
    ExceptionCatchGuard(const ExceptionCatchGuard&) = delete;
    ExceptionCatchGuard& operator=(const ExceptionCatchGuard&) = delete;

private:
    CException* m_e;
    int m_nUncaught;
    bool m_released = false;
};

// Copies text into an exception's message buffer (GetErrorMessage helpers).
BOOL CopyErrorMessage(const char* text, LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext);

} // namespace platform

#define TRY \
    {       \
        try {
#define CATCH(class_name, e)              \
    }                                     \
    catch (class_name * e)                \
    {                                     \
        ::platform::ExceptionCatchGuard afxCatchGuard_(e); \
        (void)afxCatchGuard_;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH \
    }             \
    }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
#define END_TRY                                             \
    }                                                       \
    catch (CException * afxUnhandled_)                      \
    {                                                       \
        afxUnhandled_->Delete();                            \
    }                                                       \
    }
#define THROW(e) throw(e)
#define THROW_LAST()               \
    do {                           \
        afxCatchGuard_.Release();  \
        throw;                     \
    } while (0)
