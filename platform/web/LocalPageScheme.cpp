#include "platform/web/LocalPageScheme.h"

#include "platform/core/ReadToEnd.h"
#include "platform/web/LocalPageDocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::web {

namespace {

constexpr char kScheme[] = "brevalpage";

// A folder a local page was shown from: as the program named it (for the
// addresses the program is told) and its real path (for the checks).
struct Folder {
    QString named;
    QByteArray real;
};

std::mutex g_lock;
std::map<QString, Folder> g_folders; // by the host name that stands for it

bool FindFolder(const QString& host, Folder& folder)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const auto it = g_folders.find(host);
    if (it == g_folders.end())
        return false;
    folder = it->second;
    return true;
}

// Each folder is a site of its own: pages of two folders share nothing.
QString HostOfFolder(const QString& named)
{
    return QString::fromLatin1(QCryptographicHash::hash(named.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QByteArray RealPath(const QByteArray& path)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (real == nullptr)
        return QByteArray();
    QByteArray result(real);
    std::free(real);
    return result;
}

bool LiesBelow(const QByteArray& path, const QByteArray& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

// The path of an open file, as the system sees it now.
QByteArray PathOfOpenFile(int fd)
{
    char buf[PATH_MAX + 1];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buf, PATH_MAX);
    return n > 0 ? QByteArray(buf, static_cast<int>(n)) : QByteArray();
}

// Opens a file of the folder: a regular file whose real path lies below
// the folder's and that has no other name (a hard link made in the folder
// to a file elsewhere is that file, wherever it lies). -errno when it is
// missing, -EACCES when it is not the folder's.
int OpenOwnFile(const QByteArray& folder, const QByteArray& path)
{
    const QByteArray real = RealPath(path);
    if (real.isEmpty())
        return -(errno != 0 ? errno : ENOENT);
    struct stat st {};
    // Nothing but a regular file is opened: opening a device or a pipe may
    // do something of its own.
    if (!LiesBelow(real, folder) || ::stat(real.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -EACCES;
    const int fd = ::open(real.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -errno;
    // The file opened is the one checked, even if the folder changed since.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1
        || !LiesBelow(PathOfOpenFile(fd), folder)) {
        ::close(fd);
        return -EACCES;
    }
    return fd;
}

// Reads the whole file when it is no larger than most bytes; false when it
// is larger (size is then as much as was seen of it) or cannot be read.
bool ReadAtMost(int fd, unsigned long long most, QByteArray& data, unsigned long long& size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    size = static_cast<unsigned long long>(st.st_size);
    if (size > most)
        return false;
    data.reserve(static_cast<qsizetype>(size));
    // It may grow while it is read.
    bool bLarger = false;
    const bool bRead = platform::ReadToEnd(fd, [&](const char* p, size_t n) {
        if (bLarger || static_cast<unsigned long long>(data.size()) + n > most) {
            bLarger = true;
            return;
        }
        data.append(p, static_cast<qsizetype>(n));
    });
    if (bLarger) {
        size = most + 1;
        if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > most)
            size = static_cast<unsigned long long>(st.st_size);
        return false;
    }
    return bRead;
}

constexpr char kHtml[] = "text/html";

// The type a file is given, by its extension. Pages are HTML and carry the
// policy; a kind of document that could run scripts without it (XML,
// XHTML as XML) is given as text.
QByteArray ContentTypeOf(const QString& path)
{
    static const std::map<QString, QByteArray> types = {
        {"html", "text/html"},          {"htm", "text/html"},          {"shtml", "text/html"},
        {"xhtml", "text/html"},         {"xht", "text/html"},          {"css", "text/css"},
        {"js", "text/javascript"},      {"mjs", "text/javascript"},    {"txt", "text/plain"},
        {"xml", "text/plain"},          {"xsl", "text/plain"},         {"json", "application/json"},
        {"bmp", "image/bmp"},           {"png", "image/png"},          {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},         {"gif", "image/gif"},          {"webp", "image/webp"},
        {"ico", "image/x-icon"},        {"svg", "image/svg+xml"},      {"avif", "image/avif"},
        {"wav", "audio/wav"},           {"mp3", "audio/mpeg"},         {"ogg", "audio/ogg"},
        {"oga", "audio/ogg"},           {"opus", "audio/ogg"},         {"flac", "audio/flac"},
        {"m4a", "audio/mp4"},           {"aac", "audio/aac"},          {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},           {"ogv", "video/ogg"},          {"webm", "video/webm"},
        {"vtt", "text/vtt"},            {"ttf", "font/ttf"},           {"otf", "font/otf"},
        {"woff", "font/woff"},          {"woff2", "font/woff2"},
    };
    const auto it = types.find(QFileInfo(path).suffix().toLower());
    return it != types.end() ? it->second : QByteArray("application/octet-stream");
}

// How a file of the folder is shown when the page itself goes to it (a
// link to it): an HTML file as the document it is; a picture (SVG too) or a
// text in a page of the handler's own making, which holds the picture as an
// image (where an SVG runs no script) or the text as text; anything else
// is not shown as a page.
enum class ShownAs { Document, Picture, Text, Not };

ShownAs ShownAsOfType(const QByteArray& type)
{
    if (type == kHtml)
        return ShownAs::Document;
    if (type.startsWith("image/"))
        return ShownAs::Picture;
    if (type.startsWith("text/") || type == "application/json")
        return ShownAs::Text;
    return ShownAs::Not;
}

// The query by which the page itself asks for a picture or a text of its
// folder: the handler then gives the page that shows it.
constexpr char kShownFileQuery[] = "brevalpage-shown-file";

bool AsksForShownFile(const QUrl& url)
{
    return url.query(QUrl::FullyEncoded) == QLatin1String(kShownFileQuery);
}

std::string EscapedHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The page that shows a picture or a text of the folder, as an HTML file
// of the folder would be given (its policy first); empty when the file
// cannot be read. A text too large is told by its size.
std::string ShownFilePage(int fd, const QUrl& url, ShownAs kind)
{
    const std::string name = url.fileName(QUrl::FullyDecoded).toStdString();
    const std::string title = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + EscapedHtml(name) +
                              "</title></head>";
    if (kind == ShownAs::Picture) {
        const std::string source = url.fileName(QUrl::FullyEncoded).toStdString();
        return LocalPageDocument(title + "<body style='margin:0'><img src='" + EscapedHtml(source) + "' alt='" +
                                 EscapedHtml(name) + "'></body></html>");
    }
    QByteArray file;
    unsigned long long size = 0;
    if (!ReadAtMost(fd, kLargestLocalPage, file, size))
        return size > kLargestLocalPage ? LocalPageTooLargeDocument(name, size) : std::string();
    // Shown as the UTF-8 it most likely is; bytes that are not UTF-8 become
    // the replacement character.
    const std::string text = QString::fromUtf8(file).toStdString();
    return LocalPageDocument(title + "<body><pre style='white-space:pre-wrap;font:14px monospace'>" +
                             EscapedHtml(text) + "</pre></body></html>");
}

// Opens the file of the folder an address of the scheme names: the open
// file, or -errno (-ENOENT when there is none, -EACCES when it is not the
// folder's own).
int OpenFileOfAddress(const Folder& folder, const QUrl& url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    const QString clean = QDir::cleanPath(path);
    if (path.contains(QChar(0)) || !clean.startsWith(QLatin1Char('/')) || clean.startsWith(QLatin1String("/.."))
        || clean == QLatin1String("/"))
        return -ENOENT;
    return OpenOwnFile(folder.real, folder.real + QFile::encodeName(clean));
}

// The type of an open file, by the name it really has: an address may name
// it otherwise ("page.svg/", "page.svg.", a symbolic link of another name).
QByteArray ContentTypeOfOpenFile(int fd)
{
    return ContentTypeOf(QFile::decodeName(PathOfOpenFile(fd)));
}

// Hands out the files of the folders local pages were shown from. An HTML
// file is given as the document the engine is to show (LocalPageDocument.h).
class LocalPageFiles : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        Folder folder;
        const QByteArray method = job->requestMethod();
        if ((method != "GET" && method != "HEAD") || !FindFolder(url.host(), folder)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const int fd = OpenFileOfAddress(folder, url);
        if (fd < 0) {
            job->fail(fd == -ENOENT || fd == -ENOTDIR ? QWebEngineUrlRequestJob::UrlNotFound
                                                      : QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QByteArray type = ContentTypeOfOpenFile(fd);
        QIODevice* device = nullptr;
        const ShownAs kind = ShownAsOfType(type);
        if (AsksForShownFile(url) && (kind == ShownAs::Picture || kind == ShownAs::Text)) {
            // The page itself went to a picture or a text of its folder.
            const std::string page = ShownFilePage(fd, url, kind);
            ::close(fd);
            if (page.empty()) {
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            auto* buffer = new QBuffer;
            buffer->setData(page.data(), static_cast<qsizetype>(page.size()));
            buffer->open(QIODevice::ReadOnly);
            type = QByteArray(kHtml) + "; charset=utf-8";
            device = buffer;
        } else if (type == kHtml) {
            // A page too large to be shown in reasonable time is not given
            // to the engine at all: the reader is told its size instead.
            QByteArray file;
            unsigned long long size = 0;
            const bool bRead = ReadAtMost(fd, kLargestLocalPage, file, size);
            ::close(fd);
            if (!bRead && size <= kLargestLocalPage) {
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            const std::string document =
                bRead ? LocalPageDocument(std::string_view(file.constData(), static_cast<size_t>(file.size())))
                      : LocalPageTooLargeDocument(url.fileName(QUrl::FullyDecoded).toStdString(), size);
            auto* buffer = new QBuffer;
            buffer->setData(document.data(), static_cast<qsizetype>(document.size()));
            buffer->open(QIODevice::ReadOnly);
            // The document's encoding twice over: its byte-order mark and
            // the reply's type, each of which outranks what the page says.
            type += "; charset=utf-8";
            device = buffer;
        } else {
            auto* file = new QFile;
            if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                delete file;
                job->fail(QWebEngineUrlRequestJob::RequestFailed);
                return;
            }
            device = file;
        }
        // The engine reads the device until the job ends.
        QObject::connect(job, &QObject::destroyed, device, &QObject::deleteLater);
        job->reply(type, device);
    }
};

// How the file the address names is shown as the page itself (see
// ShownAs); Document when there is no such file (the handler answers that
// there is none), Not when the folder is not known.
ShownAs ShownAsOfAddress(const QUrl& url)
{
    Folder folder;
    if (!FindFolder(url.host(), folder))
        return ShownAs::Not;
    const int fd = OpenFileOfAddress(folder, url);
    if (fd < 0)
        return ShownAs::Document;
    const ShownAs kind = ShownAsOfType(ContentTypeOfOpenFile(fd));
    ::close(fd);
    return kind;
}

// Refuses every request of a local page that is not for one of its own
// folder's files, whoever asked (the page, a frame, a worker or the
// engine), and every kind of request a page does not need to be shown.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl& target = info.requestUrl();
        Folder folder;
        if (!IsLocalPageAddress(target) || !FindFolder(target.host(), folder)) {
            info.block(true);
            return;
        }
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
            // The page itself (the window decided where it may go): an
            // HTML file, which the handler gives out with the policy first,
            // or a picture or a text, which it gives in a page of its own
            // making; no other kind of file is ever a document (an SVG, an
            // XML file with the style sheet that makes a page of it: each
            // would be one without the policy, and an SVG runs scripts).
            switch (ShownAsOfAddress(target)) {
            case ShownAs::Document:
                return;
            case ShownAs::Picture:
            case ShownAs::Text:
                if (!AsksForShownFile(target)) {
                    QUrl shown = target;
                    shown.setQuery(QLatin1String(kShownFileQuery));
                    shown.setFragment(QString());
                    info.redirect(shown);
                }
                return;
            case ShownAs::Not:
                info.block(true);
                return;
            }
            return;
        }
        // Everything else is asked for by a document of the same folder.
        const QUrl asker = IsLocalPageAddress(info.initiator()) ? info.initiator() : info.firstPartyUrl();
        if (!IsLocalPageAddress(asker) || asker.host() != target.host()) {
            info.block(true);
            return;
        }
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            return;
        default:
            info.block(true);
            return;
        }
    }
};

// An address's query and fragment carried over to the other one as they
// were written.
void CarryQueryAndFragment(const QUrl& from, QUrl& to)
{
    if (from.hasQuery())
        to.setQuery(from.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (from.hasFragment())
        to.setFragment(from.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
}

} // namespace

bool RegisterLocalPageScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(kScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        // Not secure (no secure-context features: service workers, web
        // transport), not local (web pages cannot name it).
        scheme.setFlags({});
        QWebEngineUrlScheme::registerScheme(scheme);
        return QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme;
    }();
    return registered;
}

QWebEngineProfile* LocalPageProfile()
{
    static QWebEngineProfile* profile = [] {
        // Off the record: a local page keeps nothing on the disk.
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        // No script runs in any document of a local page, however it came
        // to be (see LocalPageScheme.h); its page says so too.
        p->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        p->installUrlSchemeHandler(kScheme, new LocalPageFiles(p));
        p->setUrlRequestInterceptor(new LocalPageGuard(p));
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

QUrl LocalPageAddress(const QUrl& file)
{
    if (!file.isLocalFile() || !RegisterLocalPageScheme())
        return QUrl();
    const QFileInfo info(file.toLocalFile());
    const QString named = QDir::cleanPath(info.absolutePath());
    const QString host = HostOfFolder(named);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_folders[host] = Folder{named, RealPath(QFile::encodeName(named))};
    }
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(host);
    url.setPath(QLatin1Char('/') + info.fileName());
    CarryQueryAndFragment(file, url);
    return url;
}

QUrl FileAddressOfLocalPage(const QUrl& url)
{
    Folder folder;
    if (!IsLocalPageAddress(url) || !FindFolder(url.host(), folder))
        return url;
    QUrl file = QUrl::fromLocalFile(QDir::cleanPath(folder.named + QDir::cleanPath(url.path(QUrl::FullyDecoded))));
    // The handler's own page of a picture or a text is the file itself.
    if (!AsksForShownFile(url))
        CarryQueryAndFragment(url, file);
    return file;
}

bool IsLocalPageAddress(const QUrl& url)
{
    return url.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) == 0;
}

bool NamesFileShownAsPage(const QUrl& url)
{
    return NamesFileOfItsFolder(url) && ShownAsOfAddress(url) != ShownAs::Not;
}

bool NamesFileOfItsFolder(const QUrl& url)
{
    Folder folder;
    if (!IsLocalPageAddress(url) || !FindFolder(url.host(), folder))
        return false;
    const int fd = OpenFileOfAddress(folder, url);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace platform::web
