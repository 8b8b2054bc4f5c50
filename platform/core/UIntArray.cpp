/*
 * Supplies the runtime class data that the header declares for CUIntArray.
 */
#include "platform/core/UIntArray.h"

IMPLEMENT_DYNAMIC(CUIntArray, CObject)
