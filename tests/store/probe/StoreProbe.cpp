// A small program that the store tests run as a separate process: as a copy
// with a course appended to it (to read its own appended files), and as a
// second program instance sharing the multimedia cache.
//
//   store_probe info                 appended-file count and course name
//   store_probe store                the appended course's sub-files
//   store_probe read NAME            one appended file through the reader
//   store_probe copyout NAME PATH    one appended file copied to disk
//   store_probe cache                cache commands, one per input line
//   store_probe demo NAME PATH       the appended-file demo dialog: shows
//                                    NAME and copies it to PATH
//
// Every message box is answered with its default button and printed as a
// line "message: TEXT".
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "resources/ids/AppendFileDemoDlg.h"
#include "store/AppFile.h"
#include "store/AppendFileDemoDlg.h"
#include "store/AppendedFileReader.h"
#include "store/MultimediaCache.h"
#include "store/PmtStore.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Info()
{
    const char* pszCourse = GetAppendedCourseName();
    std::printf("count=%u\ncourse=%s\n", GetAppendedFileCount(), pszCourse ? pszCourse : "(none)");
}

// Opens the course appended to this program the way the document does:
// through the program's own path.
void Store()
{
    CString strExe;
    GetOwnExePath(strExe);
    CPmtStore store;
    if (!store.Open(strExe, FALSE) || !store.LoadTables()) {
        std::printf("store=failed\n");
        return;
    }
    std::printf("store=open fromexe=%d\n", store.IsFromExecutable() ? 1 : 0);
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&store, names->GetAt(i), CFile::modeRead)) {
            std::printf("sub %s unreadable\n", names->GetAt(i).GetString());
            continue;
        }
        std::string content(file.GetLength(), '\0');
        UINT n = file.Read(content.data(), static_cast<UINT>(content.size()));
        content.resize(n);
        file.Close();
        std::printf("sub %s=%s\n", names->GetAt(i).GetString(), content.c_str());
    }
    store.Close();
}

void Read(const char* pszName)
{
    CAppendedFileReader reader;
    if (!reader.Open(pszName)) {
        std::printf("open=0\n");
        return;
    }
    std::printf("open=1 offset=%u length=%d\n", reader.GetOffset(), static_cast<int>(reader.GetLength()));
    CFileStatus status;
    if (reader.GetStatus(status))
        std::printf("status size=%lld name=%s\n", static_cast<long long>(status.m_size), status.m_szFullName);
    std::string content(static_cast<size_t>(reader.GetLength()), '\0');
    LONG n = reader.Read(content.data(), static_cast<UINT>(content.size()));
    content.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::printf("content=%s\n", content.c_str());
    // A position before the window reads nothing; a read across its end is
    // cut there.
    std::printf("seek-before=%d", static_cast<int>(reader.Seek(-1, CFile::begin)));
    char buf[64];
    std::printf(" read-before=%d", static_cast<int>(reader.Read(buf, 8)));
    std::printf(" seek-tail=%d", static_cast<int>(reader.Seek(reader.GetLength() - 3, CFile::begin)));
    std::printf(" read-tail=%d\n", static_cast<int>(reader.Read(buf, sizeof buf)));
    // A second file on an open reader is refused.
    std::printf("reopen=%d\n", reader.Open(pszName) ? 1 : 0);
    reader.Close();
    std::printf("closed-length=%d\n", static_cast<int>(reader.GetLength()));
}

void CopyOut(const char* pszName, const char* pszPath)
{
    CAppendedFileReader reader;
    BOOL bOk = reader.Open(pszName) && reader.CopyOut(pszPath);
    std::printf("copyout=%d\n", bOk ? 1 : 0);
}

// Cache commands, one per line; each answers one line:
//   folder PATH | create PATH | open PATH | add SOURCE | copy SOURCE |
//   cached SOURCE | lock | unlock | header | entries | close 0|1 | quit
int Cache()
{
    std::unique_ptr<CMultimediaCache> cache = std::make_unique<CMultimediaCache>();
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb, arg;
        in >> verb;
        std::getline(in >> std::ws, arg);
        if (verb == "quit")
            break;
        if (verb == "folder") {
            cache->SetCacheFolder(arg.c_str());
            std::printf("ok\n");
        } else if (verb == "create") {
            std::printf("%d\n", cache->Create(arg.c_str()) ? 1 : 0);
        } else if (verb == "open") {
            std::printf("%d\n", cache->Open(arg.c_str()) ? 1 : 0);
        } else if (verb == "add" || verb == "copy") {
            CString strPath;
            BOOL bOk = cache->GetCacheFile(arg.c_str(), strPath, verb == "copy");
            std::printf("%d %s\n", bOk ? 1 : 0, strPath.GetString());
        } else if (verb == "cached") {
            std::printf("%d\n", cache->IsCached(arg.c_str()) ? 1 : 0);
        } else if (verb == "lock") {
            std::printf("%d\n", cache->Lock() ? 1 : 0);
        } else if (verb == "unlock") {
            std::printf("%d\n", cache->Unlock() ? 1 : 0);
        } else if (verb == "entries") {
            std::printf("%d\n", cache->GetEntryCount());
        } else if (verb == "close") {
            std::printf("%d\n", cache->Close(arg == "1") ? 1 : 0);
        } else {
            std::printf("unknown %s\n", verb.c_str());
        }
        std::fflush(stdout);
    }
    cache.reset();
    return 0;
}

void Demo(const char* pszName, const char* pszCopyTo)
{
    platform::EnsureGuiApplication();
    RegisterEmbeddedResources();
    CAppendFileDemoDlg dlg;
    auto enabled = [&](int nId) { return dlg.GetDlgItem(nId)->IsWindowEnabled() ? 1 : 0; };
    auto text = [&](int nId) {
        CString s;
        dlg.GetDlgItemText(nId, s);
        return std::string(s.GetString());
    };
    platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog && step.window == &dlg) {
            std::printf("files=%d get=%d copy=%d\n", dlg.m_comboFiles.GetCount(), enabled(IDC_AFDEMO_GET),
                        enabled(IDC_AFDEMO_COPY));
            std::printf("size=%s\n", text(IDC_AFDEMO_EXE_SIZE).c_str());
            dlg.m_comboFiles.SetCurSel(dlg.m_comboFiles.FindStringExact(-1, pszName));
            dlg.OnTimer(CAppendFileDemoDlg::TIMER_BUTTONS);
            std::printf("selected get=%d copy=%d\n", enabled(IDC_AFDEMO_GET), enabled(IDC_AFDEMO_COPY));
            dlg.OnGet();
            std::printf("offset=%s size=%s content=%s\n", text(IDC_AFDEMO_OFFSET).c_str(), text(IDC_AFDEMO_SIZE).c_str(),
                        text(IDC_AFDEMO_CONTENT).c_str());
            dlg.OnCopy();
            return IDCANCEL;
        }
        if (step.kind == platform::ModalKind::FileDialog) {
            std::string proposed = step.text.GetString();
            std::printf("proposed=%s\n", proposed.substr(proposed.find_last_of("/\\") + 1).c_str());
            step.text = pszCopyTo;
            return IDOK;
        }
        std::printf("message: %s\n", step.text.GetString());
        return platform::DefaultMessageBoxAnswer(step.type);
    });
    dlg.DoModal();
}

} // namespace

int main(int argc, char** argv)
{
    platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
        std::printf("message: %s\n", step.text.GetString());
        std::fflush(stdout);
        return platform::DefaultMessageBoxAnswer(step.type);
    });
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "info")
        Info();
    else if (mode == "store")
        Store();
    else if (mode == "read" && argc > 2)
        Read(argv[2]);
    else if (mode == "copyout" && argc > 3)
        CopyOut(argv[2], argv[3]);
    else if (mode == "cache")
        return Cache();
    else if (mode == "demo" && argc > 3)
        Demo(argv[2], argv[3]);
    else
        return 2;
    std::fflush(stdout);
    return 0;
}
