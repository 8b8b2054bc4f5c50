/*
 * Registers CObList with schema 0, so that archives can create it.
 */
#include "platform/core/ObList.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
