// Running programs, documents and addresses. A program starts with an
// argument list, never through a shell command line, so nothing in a
// command text can change what runs; documents and "mailto:", "http:" and
// "https:" and "ftp:" addresses open with the desktop's handler (xdg-open, also started
// with an argument vector).
#pragma once

#include "platform/core/String.h"

#include <functional>
#include <string>
#include <vector>

// Runs the command text: "<program>.exe <parameters>" (also ".com") starts
// the program with the parameters; an address or a document opens with the
// desktop's handler. The text is cut after the program's extension in place.
// Returns 32 or more on success, else a code below 32 (2: not found), after
// showing what failed (the desktop's opener missing among it). The show mode (1 maximised, 2 minimised) is a wish
// the desktop may ignore.
int RunApplication(LPTSTR lpszCommand, int nShowMode);

// Inserts lpszSource in front of lpszDest in lpszDest's own buffer, which
// must have room; 0 when either is missing or the source is empty, else 1.
int InsertAtFront(LPTSTR lpszDest, LPCTSTR lpszSource);

namespace foundation {

// Starts argv[0] (a full path, or a name looked up in PATH) with the
// arguments, all UTF-8; returns 0 or an errno value. Tests install their own.
using ProcessLauncher = std::function<int(const std::vector<std::string>& argv)>;
ProcessLauncher SetProcessLauncher(ProcessLauncher launcher);

// Whether the program a command text begins with is on this desktop (a
// path, or a name found in PATH, also without ".exe").
bool IsProgramAvailable(const CString& strCommand);

// Splits parameters as the platform's command lines are split: blanks
// separate, double quotes group (and are removed), \" is a quote.
std::vector<std::string> SplitCommandLine(const std::string& parameters);

} // namespace foundation
