/*
 * Defines CMapStringToOb's run-time class information for archives, with schema 0.
 */
#include "platform/core/MapStringToOb.h"

IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
