/*
 * Gives CDWordArray its runtime class for archives, with schema number 0.
 */
#include "platform/core/DWordArray.h"

IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
