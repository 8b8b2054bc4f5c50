/*
 * Supplies the runtime class and serialization definitions for CStringArray, with schema 0.
 */
#include "platform/core/StringArray.h"

IMPLEMENT_SERIAL(CStringArray, CObject, 0)
