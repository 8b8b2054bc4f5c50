/*
 * Shows the variables of one record as tabbed rows in a list box. FormatRows walks the record and
 * names each variable from the schema where it can, ValueText renders the value by its stored
 * type, and OnInitDialog puts the finished rows into the list.
 */
#include "store/ui/ChunkListDlg.h"

#include "exchange/schema/ObjectTypeTable.h"
#include "exchange/schema/SchemaTables.h"
#include "exchange/schema/TextDumpFormat.h"
#include "platform/core/StringArray.h"
#include "resources/ids/ChunkListDlg.h"
#include "store/LittleEndian.h"

#include <cstring>

namespace {

// A value longer than this is cut in the list: it is a look inside, not an
// editor.
constexpr int kMaxValueChars = 255;

CString ValueText(const DC_VARIABLE* pVar)
{
    CString value;
    const BYTE* pData = pVar->GetData();
    const int nLength = pVar->GetDataLength();
    switch (pVar->GetType()) {
    case DC_DATA_INT:
        value.Format("%i", GetLE32(pData));
        break;
    case DC_DATA_DOUBLE:
        value.Format("%f", GetLEDouble(pData));
        break;
    case DC_DATA_SUBCHUNK:
        value.Format("(record, %i bytes)", nLength);
        break;
    case DC_DATA_PCH:
        // Each byte adds two characters, so the loop ends after 128 bytes with 256 characters, and
        // the return below cuts them to 255.
        if (textform::IsBinaryVariable(pVar->GetId())) {
            for (int i = 0; i < nLength && value.GetLength() < kMaxValueChars; ++i) {
                CString hex;
                hex.Format("%02X", pData[i]);
                value += hex;
            }
        } else {
            // The data need not end in a zero byte, so the search is bounded by the stored length.
            // Text of 300 characters becomes 302 with its quotes and is cut to the opening quote
            // and 254 characters.
            const void* z = std::memchr(pData, 0, static_cast<size_t>(nLength));
            int n = z ? static_cast<int>(static_cast<const BYTE*>(z) - pData) : nLength;
            value = "\"" + CString(reinterpret_cast<const char*>(pData), n) + "\"";
        }
        break;
    default:
        value.Format("(type %i, %i bytes)", pVar->GetType(), nLength);
        break;
    }
    return value.GetLength() > kMaxValueChars ? value.Left(kMaxValueChars) : value;
}

} // namespace

CChunkListDlg::CChunkListDlg(CWnd* pParent) : CAppDialog(IDD_CHUNK_LIST, pParent) {}

CChunkListDlg::~CChunkListDlg() = default;

void CChunkListDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHUNK_MODIFIED, m_checkModified);
    DDX_Control(pDX, IDC_DEV_LIST, m_list);
}

void CChunkListDlg::FormatRows(CDataChunk& record, CStringArray& rows)
{
    const CObjectTypeTable types(schema::ObjectTypeEntries(), schema::ObjectTypeCount());
    CString strName = record.GetName();
    // A record name the schema does not know gives no table; its variables then get a name made
    // from type and id, as does an unknown id in a known record.
    const CVariableTable* pTable = types.FindVariableTable(strName);
    for (int i = 0;; ++i) {
        const DC_VARIABLE* pVar = record.GetVariableAt(i);
        if (!pVar)
            break;
        const VariableDescriptor* pDesc = pTable ? pTable->FindById(pVar->GetId()) : nullptr;
        CString strVarName = pDesc ? CString(pDesc->textName) : textform::TypedName(pVar->GetType(), pVar->GetId());
        CString row;
        row.Format("%i\t%s\t%i\t%s", pVar->GetId(), strVarName.GetString(), pVar->GetVersion(),
                   ValueText(pVar).GetString());
        rows.Add(row);
    }
}

BOOL CChunkListDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // Three stops place the columns after the id: name, version and value.
    int tabStops[3] = {50, 200, 250};
    m_list.SetTabStops(3, tabStops);
    // Lets the list scroll sideways when rows are wider than the box.
    m_list.SetHorizontalExtent(800);
    m_checkModified.SetCheck(m_record.IsModified() ? 1 : 0);

    CStringArray rows;
    FormatRows(m_record, rows);
    // Insertions keep the record's order although the list sorts what it adds.
    for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        m_list.InsertString(-1, rows[i]);
    return TRUE;
}
