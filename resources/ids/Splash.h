// Resource ids of the splash window.
#pragma once

#define IDB_SPLASH 108
