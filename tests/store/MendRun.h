// A damaged course mended for writing as Writer mode mends it and, where the
// mend took it, a page added as an edit after it would add one: whether it
// loaded and was mended, what the author was told and what the mend could
// not decide.
#pragma once

#include "store/PmtStoreCheck.h"
#include "tests/store/PageRecordFile.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storetest {

struct MendRun {
    bool bLoaded = false;
    bool bMended = false;
    std::string told;
    std::string undecided;
};

inline MendRun MendAndAddAPage(const std::string& path)
{
    MendRun run;
    std::vector<CString> told;
    CPmtStore store;
    run.bLoaded = store.Open(path.c_str(), TRUE) && CPmtStoreCheck::LoadTablesToMend(store);
    if (!run.bLoaded)
        return run;
    {
        CPmtStoreCheck check(store);
        run.bMended = check.Mend(told);
        for (const CString& line : check.Undecided())
            run.undecided += std::string(line.GetString()) + "\n";
    }
    if (run.bMended)
        WriteSubFile(store, "ADDED.PG", PageFile(77, 78, 900));
    store.Close();
    for (const CString& line : told)
        run.told += std::string(line.GetString()) + "\n";
    return run;
}

} // namespace storetest
