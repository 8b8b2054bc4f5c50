// Resource ids of the navigation object dialog and the shared developer list.
#pragma once

#include "DevList.h"

#define IDD_NAVOBJ_INFO 202
