/*
 * Defines CMapStringToString's run-time class information for archives, with schema 0.
 */
#include "platform/core/MapStringToString.h"

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
