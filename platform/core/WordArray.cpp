/*
 * Supplies the runtime class and serialization data for CWordArray, with schema 0.
 */
#include "platform/core/WordArray.h"

IMPLEMENT_SERIAL(CWordArray, CObject, 0)
