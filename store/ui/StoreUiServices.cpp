/*
 * Supplies the store with functions that open its dialogs, so the store can ask for them without
 * depending on the dialog classes. Each dialog is modal, so a service returns only after it has
 * closed.
 */
#include "store/ui/StoreUiServices.h"

#include "platform/ui/FileDialog.h"
#include "store/DataChunk.h"
#include "store/ui/ChunkListDlg.h"
#include "store/ui/HexDumpDlg.h"

StoreServices MakeStoreUiServices()
{
    StoreServices services;
    services.showHexDump = [](CDataChunk& record) {
        CHexDumpDlg dlg(nullptr);
        dlg.m_strTitle = "Chunk";
        dlg.m_pData = record.GetBuffer();
        // A null buffer or a length below one becomes 0, as a negative length would turn into a
        // huge UINT.
        dlg.m_nCount = static_cast<UINT>(record.GetBuffer() && record.GetUsedLength() > 0 ? record.GetUsedLength() : 0);
        dlg.DoModal();
    };
    services.showChunkList = [](CDataChunk& record) {
        CChunkListDlg dlg(nullptr);
        dlg.m_record = record;
        dlg.DoModal();
    };
    services.askSavePath = [](const CString& strProposed, CString& strPath) -> BOOL {
        CFileDialog dlg(FALSE, nullptr, strProposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Any Files (*.*)|*.*||");
        // On cancel strPath keeps its earlier value.
        if (dlg.DoModal() != IDOK)
            return FALSE;
        strPath = dlg.GetPathName();
        return TRUE;
    };
    return services;
}
