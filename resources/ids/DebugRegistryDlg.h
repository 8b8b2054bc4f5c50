// Resource ids of the registry settings dialog and the shared developer list.
#pragma once

#include "DevList.h"

#define IDD_DEBUG_REGISTRY 214
#define IDC_REGISTRY_MODIFY 604
#define IDC_REGISTRY_VALUE 895
