/*
 * Defines the run-time class information of CMapStringToPtr, with CObject as base.
 */
#include "platform/core/MapStringToPtr.h"

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
