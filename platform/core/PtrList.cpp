/*
 * Gives CPtrList its run-time class record, with CObject as base.
 */
#include "platform/core/PtrList.h"

IMPLEMENT_DYNAMIC(CPtrList, CObject)
