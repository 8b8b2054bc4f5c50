/*
 * Defines the exception's runtime class data and the helper that throws it.
 */
#include "platform/core/UserException.h"

IMPLEMENT_DYNAMIC(CUserException, CException)

void AfxThrowUserException()
{
    // Thrown by pointer, so handlers catch a CUserException* and not a reference.
    throw new CUserException();
}
