#include "foundation/ui/FoundationUiServices.h"

#include "platform/ui/WaitCursor.h"

#include <memory>
#include <vector>

FoundationServices MakeFoundationUiServices()
{
    // Begin and end come in nested pairs: a stack of wait cursors matches them.
    auto cursors = std::make_shared<std::vector<std::unique_ptr<CWaitCursor>>>();
    FoundationServices services;
    services.beginWaitCursor = [cursors] { cursors->push_back(std::make_unique<CWaitCursor>()); };
    services.endWaitCursor = [cursors] {
        if (!cursors->empty())
            cursors->pop_back();
    };
    return services;
}
