// Resource ids of the chunk list dialog and the shared developer list.
#pragma once

#include "DevList.h"

#define IDD_CHUNK_LIST 203
#define IDC_CHUNK_MODIFIED 997
