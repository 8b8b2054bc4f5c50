/*
 * Supplies the runtime class and serialization definitions for CStringList, with schema 0.
 */
#include "platform/core/StringList.h"

IMPLEMENT_SERIAL(CStringList, CObject, 0)
