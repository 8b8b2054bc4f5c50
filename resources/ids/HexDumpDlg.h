// Resource ids of the hex dump dialog and the shared developer list.
#pragma once

#include "DevList.h"

#define IDD_HEX_DUMP 206
