// What the store asks of the code above it: the dialogs that show a record,
// and the prompt for where to save a file. The application installs the real
// services at start-up (see store/ui/StoreUiServices.h); without them the
// store does the quiet thing: it shows nothing, and a save prompt counts as
// cancelled.
#pragma once

#include "platform/core/String.h"

#include <functional>

class CDataChunk;

struct StoreServices {
    // The developer's looks inside a record: its bytes as a hex dump, its
    // variables as a list.
    std::function<void(CDataChunk& record)> showHexDump;
    std::function<void(CDataChunk& record)> showChunkList;
    // Asks where to save a file, proposing strProposed; TRUE with the chosen
    // path in strPath, FALSE when the user cancelled.
    std::function<BOOL(const CString& strProposed, CString& strPath)> askSavePath;
};

// The installed services (empty members where none is installed).
const StoreServices& GetStoreServices();

// Installs services for its own lifetime and puts the previous ones back
// when it goes out of scope.
class StoreServicesInstaller {
public:
    explicit StoreServicesInstaller(StoreServices services);
    ~StoreServicesInstaller();
    StoreServicesInstaller(const StoreServicesInstaller&) = delete;
    StoreServicesInstaller& operator=(const StoreServicesInstaller&) = delete;

private:
    StoreServices m_previous;
};
