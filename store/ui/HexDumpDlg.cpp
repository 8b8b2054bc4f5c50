/*
 * Shows a block of memory as rows of 16 bytes, each with offset, hex columns, characters and a
 * CRC, and ends with the CRC of the whole block. OnInitDialog checks the pointer and count the
 * caller set, has FormatLines build the text and copies it into the list box. The bytes are read
 * only while the dialog opens, so they must stay valid until then.
 */
#include "store/ui/HexDumpDlg.h"

#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "resources/ids/HexDumpDlg.h"
#include "store/Crc.h"

CHexDumpDlg::CHexDumpDlg(CWnd* pParent) : CAppDialog(IDD_HEX_DUMP, pParent), m_strTitle("Hex Dump") {}

CHexDumpDlg::~CHexDumpDlg() = default;

void CHexDumpDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEV_LIST, m_list);
}

// Appends to lines without clearing it. 20 bytes give rows at 00000000 and 00000010 plus the
// total, three lines; no bytes give the total alone.
void CHexDumpDlg::FormatLines(const BYTE* pData, UINT nCount, CStringArray& lines)
{
    DWORD dwTotalCrc = 0xFFFFFFFFu;
    for (UINT nOffset = 0; nOffset < nCount; nOffset += 16) {
        // The line CRC starts from 0x0000FFFF, as the dumps always did, so
        // that lines compare with earlier dumps.
        DWORD dwLineCrc = 0x0000FFFFu;
        CString hex[16];
        char chars[17];
        for (UINT i = 0; i < 16; ++i) {
            if (nOffset + i < nCount) {
                BYTE b = pData[nOffset + i];
                // Each result seeds the next call, so both CRCs run on from byte to byte; the
                // line's restarts with each row.
                dwLineCrc = ComputeCrc32(&b, 1, dwLineCrc);
                dwTotalCrc = ComputeCrc32(&b, 1, dwTotalCrc);
                hex[i].Format("%02X", b);
                // A raw zero would end the string early in the %s below, so it becomes a blank.
                // 0x41 shows as A, while 0x0A and 0x7D show as dots.
                chars[i] = b == 0 ? ' ' : (b < 32 || b >= 125) ? '.' : static_cast<char>(b);
            } else {
                // Past the end of the block: blank columns.
                hex[i] = "  ";
                chars[i] = ' ';
            }
        }
        chars[16] = '\0';
        CString line;
        line.Format("%08lX: \t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s-%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s \t%s\t\t(%08X)",
                    static_cast<unsigned long>(nOffset), hex[0].GetString(), hex[1].GetString(), hex[2].GetString(),
                    hex[3].GetString(), hex[4].GetString(), hex[5].GetString(), hex[6].GetString(),
                    hex[7].GetString(), hex[8].GetString(), hex[9].GetString(), hex[10].GetString(),
                    hex[11].GetString(), hex[12].GetString(), hex[13].GetString(), hex[14].GetString(),
                    hex[15].GetString(), chars, static_cast<unsigned>(dwLineCrc));
        lines.Add(line);
    }
    CString total;
    total.Format("Total CRC: %08X", static_cast<unsigned>(dwTotalCrc));
    lines.Add(total);
}

BOOL CHexDumpDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // A single value puts a tab stop at every 12 dialog units, which lines up the tab-separated
    // columns.
    int nTabStop = 12;
    m_list.SetTabStops(1, &nTabStop);
    SetWindowText(m_strTitle);

    BOOL bBad = FALSE;
    if (!m_pData) {
        AfxMessageBox("Data pointer is NULL.", MB_OK | MB_ICONSTOP);
        bBad = TRUE;
    }
    if (m_nCount == 0) {
        AfxMessageBox("Count is ZERO.", MB_OK | MB_ICONSTOP);
        bBad = TRUE;
    }
    if (bBad)
        return TRUE;

    CStringArray lines;
    FormatLines(m_pData, m_nCount, lines);
    // Insertions keep the order although the list sorts what it adds.
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        m_list.InsertString(-1, lines[i]);
    return TRUE;
}
