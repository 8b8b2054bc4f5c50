// Builds the word index of every book of a course, as Build Index does in
// Writer mode, so that Find works in the sample course from the start:
//   index_sample_course PATH [EXCLUDE-LIST]
// Numbers are left out of the index, as the program does when its author
// answers No to including them; the words of the program's exclusion list
// (resources/help/ExcludeList.txt) are left out as the program leaves them.
#include "platform/core/Path.h"
#include "platform/gdi/GuiInit.h"
#include "shell/IndexTable.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/ElementFactory.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "text/EditorElement.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: index_sample_course PATH [EXCLUDE-LIST]\n");
        return 2;
    }
    platform::EnsureGuiApplication();
    // Only the pages' rich texts are read for their words.
    CElementKindRegistration textKind(CEditorElement::MakeKind());

    // The paths come from the command line: system names, which the
    // program's file calls take as program paths.
    const CString strCourse = platform::ProgramPath(argv[1]);
    CPmtStore store;
    if (!store.Open(strCourse, TRUE) || !store.LoadTables()) {
        std::fprintf(stderr, "index_sample_course: can't open %s\n", argv[1]);
        return 1;
    }
    CAppFile list;
    list.SetMode(APPFILE_SUBFILE);
    if (!list.OpenFile(&store, "NAV.LST", CFile::modeRead)) {
        std::fprintf(stderr, "index_sample_course: %s has no book list\n", argv[1]);
        return 1;
    }
    std::vector<char> text(static_cast<size_t>(list.GetLength()) + 1, 0);
    list.Read(text.data(), static_cast<UINT>(text.size() - 1));
    list.Close();
    CNavObjArray books;
    books.LoadBooks(&store, text.data(), "~");
    const CString strExclude = argc == 3 ? platform::ProgramPath(argv[2]) : CString();
    int nFailed = 0;
    for (int i = 0; i < books.GetSize(); ++i) {
        CNavObjBase* book = books.GetAt(i);
        if (book->GetPageCount() > 0 && !CIndexTable::BuildBookIndex(*book, &store, FALSE, strExclude)) {
            std::fprintf(stderr, "index_sample_course: can't write the index of %s\n", book->GetName().GetString());
            ++nFailed;
        }
    }
    books.RemoveAll(0);
    store.Flush();
    store.FlushFile();
    store.Close();
    platform::DeleteDestroyedWindows();
    return nFailed == 0 ? 0 : 1;
}
