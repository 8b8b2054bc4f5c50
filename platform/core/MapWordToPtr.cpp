/*
 * Defines the run-time class information of CMapWordToPtr, with CObject as base.
 */
#include "platform/core/MapWordToPtr.h"

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
