// What the non-window units of foundation ask of the window layer above
// them. The application installs the real services at start-up (see
// foundation/ui/FoundationUiServices.h); without them the units do the quiet
// thing: no busy cursor.
#pragma once

#include <functional>

struct FoundationServices {
    // Shows the busy cursor from begin to the matching end.
    std::function<void()> beginWaitCursor;
    std::function<void()> endWaitCursor;
};

// The installed services (empty members where none is installed).
const FoundationServices& GetFoundationServices();

// Installs services for its own lifetime and puts the previous ones back
// when it goes out of scope.
class FoundationServicesInstaller {
public:
    explicit FoundationServicesInstaller(FoundationServices services);
    ~FoundationServicesInstaller();
    FoundationServicesInstaller(const FoundationServicesInstaller&) = delete;
    FoundationServicesInstaller& operator=(const FoundationServicesInstaller&) = delete;

private:
    FoundationServices m_previous;
};

// Shows the busy cursor while it lives, through the installed services.
class FoundationWaitCursor {
public:
    FoundationWaitCursor();
    ~FoundationWaitCursor();
    FoundationWaitCursor(const FoundationWaitCursor&) = delete;
    FoundationWaitCursor& operator=(const FoundationWaitCursor&) = delete;

private:
    std::function<void()> m_end;
};
