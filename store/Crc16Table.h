// The CRC-16 table (reflected polynomial 0xA001) shared by the program's
// CRC-16 routine and the answer check written into exported HTML pages.
#pragma once

#include "platform/core/Types.h"

extern const WORD Crc16Table[256];
