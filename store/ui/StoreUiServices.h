// The store's dialogs as the services the store asks for (the record's hex
// dump and chunk list, the save prompt); the application installs them at
// start-up.
#pragma once

#include "store/StoreServices.h"

StoreServices MakeStoreUiServices();
