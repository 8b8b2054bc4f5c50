// Resource ids of the list control that the developer dialogs share.
#pragma once

#define IDC_DEV_LIST 857
