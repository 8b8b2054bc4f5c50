// Printer contexts over a paint device. Pages of a paged device (a printer)
// are started through QPagedPaintDevice::newPage.
#include "platform/gdi/GdiInternal.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace platform {

bool StartDevicePage(DCState& dc)
{
    QPainter* painter = dc.DevicePainter();
    if (!painter) return false;
    if (dc.pagesEnded > 0) {
        if (auto* paged = dynamic_cast<QPagedPaintDevice*>(dc.device)) return paged->newPage();
    }
    return true;
}

bool EndDevicePage(DCState& dc)
{
    ++dc.pagesEnded;
    return true;
}

void AbortDevice(DCState& dc)
{
    dc.pagesEnded = 0;
}

DCState* CreatePrinterState(const char*)
{
    // No printer support is linked in yet: printing reports failure.
    return nullptr;
}

} // namespace platform
