/*
 * Checks the text of the hex dump and the dialog that shows it. Two tests call the static
 * formatter through a helper: one compares whole lines character by character, the other only
 * counts them. The other two run the dialog under a script whose callback reads the caption and
 * the list while the window is up, and whose message log is read once it has closed. The expected
 * check sums come from ComputeCrc32, so the tests pin which bytes and which start value go in, not
 * the algorithm.
 */
#include "store/HexDumpDlg.h"

#include "platform/core/StringArray.h"
#include "store/Crc.h"
#include "tests/store/DialogTestSupport.h"
#include "tests/support/ListBoxLines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const BYTE* data, UINT count)
{
    CStringArray lines;
    CHexDumpDlg::FormatLines(data, count, lines);
    std::vector<std::string> out;
    // Copying through GetString stops at a NUL, so a raw zero byte in the character column would
    // cut the line short.
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        out.emplace_back(lines[i].GetString());
    return out;
}

CString CrcText(DWORD crc)
{
    CString s;
    s.Format("%08X", static_cast<unsigned>(crc));
    return s;
}

TEST(HexDumpDlg, LineFormatCharacterColumnAndCrcs)
{
    // The bytes sit at the edges of what the character column shows: 0 becomes a space, 31, '}'
    // (0x7D), 0x7E, 0x80 and 0xFF become dots, and '|' (0x7C) still shows as itself.
    const BYTE data[20] = {'A', 0, '}', 1, 'z', 0x7E, 0x80, 0xFF, '0', '1', '2', '3', '4', '5', '6', '7',
                           '|', ' ', 31, 'q'};
    std::vector<std::string> lines = Lines(data, 20);
    ASSERT_EQ(lines.size(), 3u);
    const std::string first = "00000000: \t41\t00\t7D\t01\t7A\t7E\t80\tFF-30\t31\t32\t33\t34\t35\t36\t37 \t"
                              "A ..z...01234567\t\t(" +
                              std::string(CrcText(ComputeCrc32(data, 16, 0x0000FFFFu)).GetString()) + ")";
    EXPECT_EQ(lines[0], first);
    // The last line shows only the bytes below the count.
    const std::string second = "00000010: \t7C\t20\t1F\t71\t  \t  \t  \t  -  \t  \t  \t  \t  \t  \t  \t   \t"
                               "| .q" + std::string(12, ' ') + "\t\t(" +
                               std::string(CrcText(ComputeCrc32(data + 16, 4, 0x0000FFFFu)).GetString()) + ")";
    EXPECT_EQ(lines[1], second);
    // The total runs over the whole block from 0xFFFFFFFF.
    EXPECT_EQ(lines[2], "Total CRC: " + std::string(CrcText(ComputeCrc32(data, 20, 0xFFFFFFFFu)).GetString()));
}

TEST(HexDumpDlg, LineCountFollowsTheBlockSize)
{
    std::vector<BYTE> data(64, 0x55);
    const struct {
        UINT count;
        // One line for each started 16 bytes, plus the total: 17 bytes give 2 + 1 = 3.
        size_t lines;
    } cases[] = {{1, 2}, {15, 2}, {16, 2}, {17, 3}, {32, 3}, {64, 5}};
    for (const auto& c : cases) {
        std::vector<std::string> lines = Lines(data.data(), c.count);
        EXPECT_EQ(lines.size(), c.lines) << c.count;
        EXPECT_EQ(lines.back().rfind("Total CRC: ", 0), 0u) << c.count;
    }
}

TEST(HexDumpDlg, ShowsTheTitleAndTheLinesInOrder)
{
    testsupport::IsolatedProfile profile;
    dialogtest::ModalScript script;
    std::vector<BYTE> data(40);
    // Wraps past 255: i = 37 gives 259, stored as 3.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    CHexDumpDlg dlg;
    dlg.m_strTitle = "Chunk";
    dlg.m_pData = data.data();
    dlg.m_nCount = static_cast<UINT>(data.size());
    EXPECT_EQ(script.Run<CHexDumpDlg>(dlg,
                                      [&](CHexDumpDlg& d) {
                                          CString caption;
                                          d.GetWindowText(caption);
                                          EXPECT_STREQ(caption.GetString(), "Chunk");
                                          // The expected lines come from the formatter itself, so
                                          // this checks only that the list holds all of them in
                                          // order.
                                          EXPECT_EQ(testsupport::ListBoxLines(d.m_list), Lines(data.data(), 40));
                                      }),
              IDOK);
    EXPECT_TRUE(script.messages.empty());
}

TEST(HexDumpDlg, NoDataAndNoCountAreBothReportedAndNothingIsListed)
{
    testsupport::IsolatedProfile profile;
    dialogtest::ModalScript script;
    CHexDumpDlg dlg;
    // Starts at a value no empty list gives, so the 0 below also proves that the callback ran.
    size_t listed = 99;
    script.Run<CHexDumpDlg>(dlg, [&](CHexDumpDlg& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Hex Dump");
        listed = static_cast<size_t>(d.m_list.GetCount());
    });
    EXPECT_EQ(listed, 0u);
    // Both messages are expected, in this order: the missing pointer does not end the checks
    // before the count.
    EXPECT_EQ(script.messages, (std::vector<std::string>{"Data pointer is NULL.", "Count is ZERO."}));
}

} // namespace
