/*
 * Shows a book in the info dialog and checks that the list box holds one page file name for each
 * page entry, in entry order. The tests only build a book, or pass none, and compare lines; Listed
 * does the whole dialog run for them.
 */
#include "store/ui/NavObjInfoDlg.h"

#include "foundation/GuidValue.h"
#include "store/model/NavObjBase.h"
#include "tests/store/ui/DialogTestSupport.h"
#include "tests/support/ListBoxLines.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Listed(CNavObjBase* pBook)
{
    testsupport::IsolatedProfile profile;
    dialogtest::ModalScript script;
    // Listed owns the dialog and deletes it after the modal run. The lines are copied out in the
    // callback, while the list box still exists.
    CNavObjInfoDlg* pDlg = new CNavObjInfoDlg(nullptr);
    pDlg->m_pNavObj = pBook;
    std::vector<std::string> lines;
    script.Run<CNavObjInfoDlg>(*pDlg, [&](CNavObjInfoDlg& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Navigation Object");
        lines = testsupport::ListBoxLines(d.m_list);
    });
    delete pDlg;
    return lines;
}

CGuidValue Guid(DWORD a, DWORD b, DWORD c, DWORD d)
{
    CGuidValue g;
    g.SetDWords(a, b, c, d);
    return g;
}

TEST(NavObjInfoDlg, ListsThePageFilesOfTheBookInEntryOrder)
{
    CNavObjBase book(nullptr, 1);
    book.SetPageCount(3);
    // Entry order differs from sorted order.
    book.SetPageEntry(0, 0x30, Guid(2, 1, 0, 0), "", "", 0, 0, 0, 0);
    book.SetPageEntry(1, 0x10, Guid(9, 9, 0, 7), "", "", 0, 0, 0, 0);
    book.SetPageEntry(2, 0x20, Guid(1, 2, 0, 0), "", "", 0, 0, 0, 0);
    // A name is the entry's number and then the GUID's parts, each as eight hex digits. The first
    // and third entries end after two parts because the last two are both zero; the second has 7
    // in its last part, so the zero before it is written out too.
    EXPECT_EQ(Listed(&book), (std::vector<std::string>{"000000300000000200000001.PG",
                                                        "00000010000000090000000900000000" "00000007.PG",
                                                        "000000200000000100000002.PG"}));
}

TEST(NavObjInfoDlg, NoBookOrNoPagesListsNothing)
{
    EXPECT_TRUE(Listed(nullptr).empty());
    CNavObjBase empty(nullptr, 1);
    EXPECT_TRUE(Listed(&empty).empty());
}

} // namespace
