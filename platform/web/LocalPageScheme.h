// Pages of this computer's disk are not shown from file: addresses, which
// the engine lets a page use as freely as the network. Each is shown through
// the program's own address scheme ("brevalpage://<folder>/<path>"), in a
// browser profile of its own, under these rules, which the engine enforces:
// - no script runs, in the page or in any frame or window of it, however
//   the frame was made (by markup, a shadow tree of the parser's, a
//   javascript:, about:blank or srcdoc address): the engine's setting that
//   turns scripts off holds for every document of the page, and is checked
//   by the engine before any script of one runs. The page is shown as mail
//   readers show HTML: text, pictures, styles and links. Without scripts
//   nothing of the page can open a connection that is not a request for a
//   file (peer connections, web transport, sockets and workers all start
//   from a script), and every such request meets the rules below;
// - the scheme's handler gives out only regular files whose real path lies
//   below the real path of the page's folder, and no file with a second
//   name (a hard link may lead anywhere on the disk);
// - an HTML file too large to be shown in reasonable time is not given
//   out: the reader is told its size instead (LocalPageDocument.h);
// - every HTML document it gives out starts with a content security policy
//   under which nothing connects anywhere, no worker, frame or plug-in is
//   made, and what is shown comes from the folder; the policy stands before
//   any byte of the page, in an encoding the page cannot change
//   (LocalPageDocument.h); a picture (an SVG too) or a text the page links
//   to is shown in a page of the handler's own making, under the same
//   policy, that holds the picture as an image (an SVG shown so runs no
//   script) or the text as text; no other kind of file is shown as a
//   document;
// - the profile's request guard refuses every request that is not one of
//   the folder's files, whoever made it.
// Part of the browser engine module (WebEngineModule.cpp).
#pragma once

#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace platform::web {

// Registers the scheme with the engine. It must be done before the engine
// starts; false when it came too late (a page of the engine was made by
// someone else first), and local pages are then not shown at all.
bool RegisterLocalPageScheme();

// The profile local pages are shown in (made at the first call).
QWebEngineProfile* LocalPageProfile();

// The scheme's address of a file: address (its folder is made known to the
// handler); empty when local pages cannot be shown.
QUrl LocalPageAddress(const QUrl& file);
// The file: address a scheme address stands for (query and fragment kept);
// any other address as it is.
QUrl FileAddressOfLocalPage(const QUrl& url);
bool IsLocalPageAddress(const QUrl& url);
// True when a scheme address names a file its folder's handler gives out
// (one that is there, a regular file whose real path lies below the
// folder's): a link to any other ("../elsewhere.html" made relative to the
// folder, a symbolic link out of it, a file not there) would show only
// the engine's page of a failed load.
bool NamesFileOfItsFolder(const QUrl& url);
// True when it names a file of its folder that the page itself may go to:
// an HTML file, a picture or a text (shown in a page of the handler's
// making). A link to any other kind (a sound, a font) would leave only
// the engine's page of a refused load.
bool NamesFileShownAsPage(const QUrl& url);

} // namespace platform::web
