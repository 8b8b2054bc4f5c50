/*
 * Registers CObArray with schema 0, so that archives can create it.
 */
#include "platform/core/ObArray.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
