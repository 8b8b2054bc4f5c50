/*
 * Gives CPtrArray its run-time class record, with CObject as base.
 */
#include "platform/core/PtrArray.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
