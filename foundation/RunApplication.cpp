#include "foundation/RunApplication.h"

#include "foundation/FoundationServices.h"
#include "platform/core/Codepage.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/Process.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace foundation {

namespace {

int SpawnDetached(const std::vector<std::string>& argv)
{
    return platform::SpawnDetached(argv);
}

ProcessLauncher& Launcher()
{
    static ProcessLauncher launcher = SpawnDetached;
    return launcher;
}

// Whether the launcher starts programs for real (a test's stands in for it).
bool IsRealLauncher(const ProcessLauncher& launcher)
{
    using Function = int (*)(const std::vector<std::string>&);
    const Function* target = launcher.target<Function>();
    return !launcher || (target && *target == SpawnDetached);
}

} // namespace

ProcessLauncher SetProcessLauncher(ProcessLauncher launcher)
{
    ProcessLauncher previous = Launcher();
    Launcher() = launcher ? std::move(launcher) : ProcessLauncher(SpawnDetached);
    return previous;
}

std::vector<std::string> SplitCommandLine(const std::string& parameters)
{
    std::vector<std::string> out;
    std::string current;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
            current += '"';
            inArg = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                out.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        out.push_back(current);
    return out;
}

} // namespace foundation

namespace {

constexpr int kSuccess = 42;                // any value of 32 and more means success
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kNoAssociation = 31;

// The desktop's opener of documents and addresses.
constexpr const char* kOpener = "xdg-open";

// How long the desktop's opener is watched, under the busy cursor: one that
// cannot open a document says so within seconds (it looks through the
// desktop's settings first, slowly on a busy machine); one that found its
// program ends then too, or stays with that program.
constexpr int kOpenerWatchMs = 8000;

// Set by an attempt that found the desktop's opener missing, or that saw
// it fail (with what it said).
thread_local bool t_openerMissing = false;
thread_local bool t_openerFailed = false;
thread_local std::string t_openerSaid;
thread_local std::string t_openerTarget;

bool IsExecutableFile(const std::string& path)
{
    return platform::IsExecutableFile(path);
}

bool ExistsOnDisk(const std::string& path)
{
    return platform::PathResolves(path);
}

std::string SearchPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = end > pos ? list.substr(pos, end - pos) : ".";
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
        pos = end + 1;
    }
    return std::string();
}

// The program a command names: a path, or a name found in PATH as written,
// in small letters, or without its ".exe"/".com".
std::string ResolveProgram(const CString& program)
{
    if (program.IsEmpty())
        return std::string();
    if (program.Find('/') >= 0 || program.Find('\\') >= 0 || (program.GetLength() > 1 && program[1] == ':')) {
        const std::string native = platform::NativePath(program.str());
        return IsExecutableFile(native) ? native : std::string();
    }
    CString lower(program);
    lower.MakeLower();
    CString bare(lower);
    if (bare.GetLength() > 4 && (bare.Right(4) == ".exe" || bare.Right(4) == ".com"))
        bare = bare.Left(bare.GetLength() - 4);
    for (const CString& name : {program, lower, bare}) {
        const std::string found = SearchPath(platform::ToUtf8(name.str()));
        if (!found.empty())
            return found;
    }
    return std::string();
}

int OpenWithDesktop(const std::string& target)
{
    t_openerTarget = target;
    if (!foundation::IsRealLauncher(foundation::Launcher())) {
        const int err = foundation::Launcher()({kOpener, target});
        if (err == ENOENT)
            t_openerMissing = true;
        return err == 0 ? kSuccess : kNoAssociation;
    }
    platform::ProcessOutcome outcome;
    int err = 0;
    {
        FoundationWaitCursor busy;
        err = platform::SpawnAndWatch({kOpener, target}, kOpenerWatchMs, outcome);
    }
    if (err == ENOENT) {
        t_openerMissing = true;
        return kNoAssociation;
    }
    if (err != 0)
        return kNoAssociation;
    if (outcome.ended && outcome.exitCode != 0) {
        t_openerFailed = true;
        t_openerSaid = outcome.errors;
        return kNoAssociation;
    }
    return kSuccess;
}

// What to install or set for the kind of thing that would not open.
const char* WhatOpensIt(const std::string& target)
{
    std::string lower(target);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* tail) {
        const size_t n = std::strlen(tail);
        return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
    };
    if (lower.rfind("mailto:", 0) == 0)
        return "Install a mail program and make it the desktop's choice for e-mail "
               "(xdg-settings set default-url-scheme-handler mailto PROGRAM.desktop).";
    if (lower.rfind("http:", 0) == 0 || lower.rfind("https:", 0) == 0 || lower.rfind("ftp:", 0) == 0 ||
        endsWith(".html") || endsWith(".htm"))
        return "Install a web browser (for instance the package firefox-esr) and make it the "
               "desktop's browser (xdg-settings set default-web-browser BROWSER.desktop), "
               "or name one in the BROWSER environment variable.";
    return "Install a program for this kind of file (a text editor for .txt files) and make it "
           "the desktop's choice for it (xdg-mime default PROGRAM.desktop TYPE).";
}

// Tells once why the desktop could not open the document or address.
void ReportOpenerFailure()
{
    const std::string shown = platform::FromUtf8(t_openerTarget).str();
    CString message;
    if (t_openerMissing) {
        message.Format("This desktop could not open\n\n%s\n\nIts opener of documents, xdg-open, is not installed: "
                       "install the package xdg-utils.\n%s",
                       shown.c_str(), WhatOpensIt(t_openerTarget));
    } else {
        std::string said = t_openerSaid;
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
            said.pop_back();
        const std::string saidShown = platform::FromUtf8(said).str();
        message.Format("This desktop could not open\n\n%s\n\n%s%s%s", shown.c_str(),
                       saidShown.empty() ? "" : "The opener said: ", saidShown.c_str(),
                       saidShown.empty() ? "" : "\n\n");
        message += WhatOpensIt(t_openerTarget);
    }
    AfxMessageBox(message, MB_ICONERROR);
}

int StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int err = foundation::Launcher()(argv);
    if (err == 0)
        return kSuccess;
    return err == EACCES ? kAccessDenied : kFileNotFound;
}

std::vector<std::string> Utf8Arguments(const std::string& parameters1252)
{
    std::vector<std::string> out;
    for (const std::string& a : foundation::SplitCommandLine(parameters1252))
        out.push_back(platform::ToUtf8(a));
    return out;
}

// The first attempt: a program with its parameters, or a document or
// address for the desktop's handler.
int ShellExecuteCommand(const CString& file, const CString& parameters, bool hasParameters)
{
    if (hasParameters) {
        const std::string program = ResolveProgram(file);
        const std::vector<std::string> args = Utf8Arguments(parameters.str());
        if (!program.empty())
            return StartProgram(program, args);
        // A program of another platform (the notes program, say) that this
        // desktop lacks: the document it was to open opens with the
        // desktop's handler instead.
        if (args.size() == 1) {
            const std::string document = platform::NativePath(platform::FromUtf8(args[0]).str());
            if (ExistsOnDisk(document))
                return OpenWithDesktop(document);
        }
        return kFileNotFound;
    }
    const std::string program = ResolveProgram(file);
    if (!program.empty())
        return StartProgram(program, {});
    const std::string native = platform::NativePath(file.str());
    if (ExistsOnDisk(native))
        return OpenWithDesktop(native);
    return kFileNotFound;
}

// The second attempt: the whole text as a command line.
int ExecCommandLine(const CString& commandLine)
{
    std::vector<std::string> parts = foundation::SplitCommandLine(commandLine.str());
    if (parts.empty())
        return kFileNotFound;
    const std::string program = ResolveProgram(CString(parts[0]));
    if (program.empty())
        return kFileNotFound;
    std::vector<std::string> args;
    for (size_t i = 1; i < parts.size(); ++i)
        args.push_back(platform::ToUtf8(parts[i]));
    return StartProgram(program, args);
}

} // namespace

bool foundation::IsProgramAvailable(const CString& strCommand)
{
    const std::vector<std::string> parts = SplitCommandLine(strCommand.str());
    return !parts.empty() && !ResolveProgram(CString(parts[0])).empty();
}

int InsertAtFront(LPTSTR lpszDest, LPCTSTR lpszSource)
{
    if (!lpszDest || !lpszSource || !*lpszSource)
        return 0;
    const size_t add = std::strlen(lpszSource);
    const size_t have = std::strlen(lpszDest);
    std::memmove(lpszDest + add, lpszDest, have + 1);
    std::memcpy(lpszDest, lpszSource, add);
    return 1;
}

int RunApplication(LPTSTR lpszCommand, int nShowMode)
{
    (void)nShowMode; // window placement is the desktop's to decide
    if (!lpszCommand)
        return kFileNotFound;
    CString command(lpszCommand);
    t_openerMissing = false;
    t_openerFailed = false;
    t_openerSaid.clear();
    t_openerTarget.clear();

    int shellResult = 0;
    bool isAddress = false;
    for (const char* prefix : {"mailto:", "http:", "https:", "ftp:"})
        if (command.Find(prefix) == 0)
            isAddress = true;
    if (isAddress) {
        shellResult = OpenWithDesktop(platform::ToUtf8(command.str()));
    } else {
        CString upper(command.Left(512));
        upper.MakeUpper();
        int ext = upper.Find(".COM ");
        if (ext < 0)
            ext = upper.Find(".EXE ");
        CString parameters;
        if (ext >= 0) {
            parameters = command.Mid(ext + 5);
            lpszCommand[ext + 4] = '\0';
            command = command.Left(ext + 4);
        }
        shellResult = ShellExecuteCommand(command, parameters, ext >= 0);
    }
    if (shellResult >= 32)
        return shellResult;
    // The desktop's opener had the document and could not open it (or is
    // missing): the user hears that once, with what would open it.
    if (t_openerFailed || (t_openerMissing && !t_openerTarget.empty())) {
        ReportOpenerFailure();
        return kNoAssociation;
    }

    const int execResult = ExecCommandLine(command);
    if (execResult >= 32)
        return execResult;

    // What failed, in this desktop's words.
    const char* why = t_openerMissing ? "This desktop has no program to open it: its opener, xdg-open\n"
                                        "(package xdg-utils), is not installed."
                      : execResult == kAccessDenied ? "The program may not be run (no permission)."
                      : execResult == kFileNotFound ? "File Not Found."
                                                    : "";
    char folder[129] = {};
    GetCurrentDirectory(sizeof folder, folder);
    CString message;
    message.Format("Can't Run Application...\n\nCmd Line: [%s]\n%s\n\nCurrent Dir: [%s]", command.GetString(), why,
                   folder);
    AfxMessageBox(message, MB_ICONERROR);
    return execResult;
}
