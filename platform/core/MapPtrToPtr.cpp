/*
 * Defines the run-time class information of CMapPtrToPtr, with CObject as base.
 */
#include "platform/core/MapPtrToPtr.h"

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
