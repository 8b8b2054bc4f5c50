// The text interchange form of a page: the page block of the course dump.
#include "store/model/Page.h"

#include "platform/core/File.h"
#include "store/model/PageBufferHolder.h"

#include <algorithm>
#include <string>

BOOL CPage::DumpText(CFile& out, unsigned nIndent, BOOL bRecurse)
{
    const std::string pad(std::min(nIndent, 49u), ' ');
    auto line = [&out](const std::string& text) { out.Write(text.data(), static_cast<UINT>(text.size())); };
    line(pad + "OBJECT:PAGE\n");
    line(pad + "{\n");

    CPageBufferHolder buffer;
    const BOOL bLoaded = LoadPageFileToBuffer(buffer);
    // The page's own values: the record in memory once the page was loaded,
    // else the one its file holds, so that a page dumped without being shown
    // keeps its name and colour.
    if (m_PageData.GetBuffer()) {
        m_PageData.DumpText(out, bRecurse, FALSE, nIndent + 2, 0);
    } else if (bLoaded) {
        BOOL bDone = FALSE;
        WalkRecords(buffer, FALSE, [&](CDataChunk& record, const BYTE*, int, int) {
            if (!bDone && record.GetName() == "PAGEDATA") {
                record.DumpText(out, bRecurse, FALSE, nIndent + 2, 0);
                bDone = TRUE;
            }
        });
    }
    if (bLoaded) {
        WalkRecords(buffer, FALSE, [&](CDataChunk& record, const BYTE*, int, int) {
            record.DumpText(out, bRecurse, TRUE, nIndent + 2, 0);
        });
    }
    line(pad + "};\n");
    line("\n");
    return bLoaded;
}
