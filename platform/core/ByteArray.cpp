/*
 * Supplies the run-time class data that lets archives store and recreate CByteArray.
 */
#include "platform/core/ByteArray.h"

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
