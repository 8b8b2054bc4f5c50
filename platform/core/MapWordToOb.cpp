/*
 * Defines CMapWordToOb's run-time class information for archives, with schema 0.
 */
#include "platform/core/MapWordToOb.h"

IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
