// The document the engine is given for an HTML file of a page of this
// computer (see LocalPageScheme.h). The program reads the file as a browser
// would and writes it again in a form nothing in it can change:
// - UTF-8 with a byte-order mark, which the engine honours before any
//   encoding the page declares, so no declaration (nor any byte of another
//   encoding) can make the engine read the document otherwise;
// - the content security policy in the first element, before any byte of
//   the page, so that nothing of the page is parsed before the policy holds.
// It is used by the browser engine module and, without the engine, by the
// program's own checks.
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// The policy every document of a local page is held by: nothing connects
// anywhere; no script runs (the engine's setting says so for every frame
// of the page, LocalPageScheme.h; the policy says it again for the
// documents it holds); no worker, frame, object or plug-in is made;
// styles, pictures, sounds and fonts come from the page's folder
// (pictures, sounds and fonts also from the page itself); forms and the
// base address stay on the folder.
extern const char kLocalPagePolicy[];

// The encoding a browser reads the file in, by the rules of the web: a
// byte-order mark; else a declaration in a meta element of its first 1024
// bytes; else UTF-8 when the file is valid UTF-8 (as browsers read files of
// the disk), and Windows-1252 otherwise. One of the names of the web's
// encodings ("utf-8", "utf-16le", "windows-1252", "iso-2022-jp", ...).
std::string LocalPageEncoding(std::string_view file);

// The document for the file: the byte-order mark of UTF-8, a document type
// that keeps the file's own rendering mode (none for a file without one),
// the policy, then the file's text in UTF-8.
std::string LocalPageDocument(std::string_view file);

// The largest HTML file shown as a page: one under it shows within about
// five seconds on a busy machine, whatever it holds. The engine's time
// grows with the page, and most with a table, which it lays out as a
// whole (bench/web_localpage_shown.cpp: a table of 512 KB in about 4 s, of
// 1 MB in 8 to 12 s; paragraphs of text of 2 MB in 4 to 5 s, of 4 MB in
// 11 s), and the reader sees nothing until it has done.
constexpr unsigned long long kLargestLocalPage = 512ull * 1024;

// What the reader is told in place of a page larger than that (the file's
// name in UTF-8): its name and size, and the largest size shown.
std::string LocalPageTooLargeMessage(std::string_view fileName, unsigned long long size);
// The document shown in its place: the message, under the same policy.
std::string LocalPageTooLargeDocument(std::string_view fileName, unsigned long long size);

} // namespace platform::web
