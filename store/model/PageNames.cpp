/*
 * Builds a lookup from the file names of a course's books and pages to phrases that tell the
 * author which one is meant. Each sub-file whose name ends in .NAV is read into memory and parsed
 * as a book, and the names it holds go into one map under upper-cased file names. The function
 * handed back owns that map by shared pointer, so it needs neither the store nor the books later,
 * and changes made in the store afterwards don't reach it.
 */
#include "store/model/PageNames.h"

#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjBase.h"
#include "platform/core/StringArray.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMostRead = 16 << 20;
constexpr int kReadStep = 64 << 10;

} // namespace

std::function<CString(const CString& strFile)> PageNamer(CPmtStore& store)
{
    auto names = std::make_shared<std::map<std::string, CString>>();
    std::unique_ptr<CStringArray> files(store.GetSubFileNames());
    for (INT_PTR i = 0; files && i < files->GetSize(); ++i) {
        const CString strFile = files->GetAt(i);
        if (strFile.GetLength() <= 4 || strFile.Right(4).CompareNoCase(".NAV") != 0)
            continue;
        CPmtSubFile sub(&store);
        if (!sub.Open(strFile.GetString()))
            continue;
        const int nSize = sub.GetSize();
        // A negative size becomes an empty buffer, and at most 16 MiB are read, so a wrong size
        // can't ask for absurd memory.
        std::vector<BYTE> bytes(static_cast<size_t>(std::clamp(nSize, 0, kMostRead)));
        const int nRead = bytes.empty() ? 0 : sub.Read(bytes.data(), static_cast<int>(bytes.size()));
        sub.Close();
        // (A size that ends inside the book's first record reads as no
        // book: its sectors tell.)
        auto firstRecordEnds = [&](const std::vector<BYTE>& b, int n) {
            // The two lengths lie at offsets 20 and 28, four bytes each, so 32 bytes are needed to
            // read them.
            if (n < 32)
                return false;
            const long long nHeader = static_cast<int32_t>(b[20] | b[21] << 8 | b[22] << 16 | uint32_t(b[23]) << 24);
            const long long nUsed = static_cast<int32_t>(b[28] | b[29] << 8 | b[30] << 16 | uint32_t(b[31]) << 24);
            // The sum is made in 64 bits and can't overflow. A header of 64 with 100 bytes used
            // needs at least 164 bytes read.
            return nHeader >= 32 && nUsed >= 0 && nHeader + nUsed <= n;
        };
        CNavObjBase book;
        if (nRead <= 0 || !firstRecordEnds(bytes, nRead) || !book.LoadFromBuffer(bytes.data(), nRead)) {
            // A book whose entry gives a wrong size (the mend puts it right)
            // still names its pages by what its sectors hold.
            CPmtDirIndex::Fields fields;
            if (store.DirFindEntry(strFile.GetString(), &fields) < 0 || fields.nSlot < 0)
                continue;
            std::vector<BYTE> chain;
            for (int nAt = 0; nAt < kMostRead;) {
                chain.resize(static_cast<size_t>(nAt) + kReadStep);
                const int n = store.ReadSubFile(fields.nSlot, chain.data() + nAt, kReadStep, nAt);
                nAt += std::max(n, 0);
                chain.resize(static_cast<size_t>(nAt));
                // A short or failed read ends the chain; what came before it is kept.
                if (n < kReadStep)
                    break;
            }
            if (chain.empty() || !book.LoadFromBuffer(chain.data(), static_cast<int>(chain.size())))
                continue;
        }
        // The book itself by the name its author gave it.
        if (!book.GetName().IsEmpty()) {
            CString strBook = strFile;
            strBook.MakeUpper();
            CString text;
            text.Format("book \"%s\"", book.GetName().GetString());
            names->emplace(strBook.GetString(), text);
        }
        for (int k = 0; k < book.GetPageCount(); ++k) {
            CString text;
            text.Format("page \"%s\" of book \"%s\"", book.GetPageName(k).GetString(), book.GetName().GetString());
            CString strPage = book.GetPageFileName(k);
            strPage.MakeUpper();
            // emplace keeps the first entry, so a page listed by two books is named after the book
            // read first.
            names->emplace(strPage.GetString(), text);
        }
    }
    return [names](const CString& strFile) {
        CString strUpper = strFile;
        strUpper.MakeUpper();
        const auto it = names->find(strUpper.GetString());
        return it == names->end() ? CString() : it->second;
    };
}
