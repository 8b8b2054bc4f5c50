#include "platform/web/LocalPageScheme.h"

#include "platform/core/ReadToEnd.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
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

namespace platform::web {

namespace {

constexpr char kScheme[] = "brevalpage";

// Nothing connects (fetch, requests, sockets, beacons, pings, event
// streams, web transport); no worker, frame, object or plug-in is made;
// scripts, styles, pictures, sounds and fonts come from the page's folder
// (pictures, sounds and fonts also from the page itself); forms and the
// base address stay on the folder. Inline scripts and styles are the
// page's own and stay allowed.
constexpr char kPolicy[] =
    "default-src 'none'; script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' data: blob:; font-src 'self' data:; connect-src 'none'; "
    "worker-src 'none'; child-src 'none'; frame-src 'none'; object-src 'none'; manifest-src 'none'; "
    "form-action 'self'; base-uri 'self'";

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

QByteArray ReadAll(int fd)
{
    QByteArray data;
    platform::ReadToEnd(fd, [&data](const char* p, size_t n) { data.append(p, static_cast<qsizetype>(n)); });
    return data;
}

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

// Hands out the files of the folders local pages were shown from.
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
        const QString path = url.path(QUrl::FullyDecoded);
        const QString clean = QDir::cleanPath(path);
        if (path.contains(QChar(0)) || !clean.startsWith(QLatin1Char('/')) || clean.startsWith(QLatin1String("/.."))
            || clean == QLatin1String("/")) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const int fd = OpenOwnFile(folder.real, folder.real + QFile::encodeName(clean));
        if (fd < 0) {
            job->fail(fd == -ENOENT || fd == -ENOTDIR ? QWebEngineUrlRequestJob::UrlNotFound
                                                      : QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QByteArray type = ContentTypeOf(clean);
        QIODevice* device = nullptr;
        QByteArray replyType = type;
        if (type == "text/html") {
            bool utf8 = false;
            auto* buffer = new QBuffer;
            buffer->setData(WithLocalPagePolicy(ReadAll(fd), utf8));
            ::close(fd);
            buffer->open(QIODevice::ReadOnly);
            if (utf8)
                replyType += "; charset=utf-8";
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
        job->reply(replyType, device);
    }
};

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
            // The page itself (the window decided where it may go). A
            // picture of SVG shown as a page would run its scripts without
            // the policy.
            if (ContentTypeOf(target.path()) == "image/svg+xml")
                info.block(true);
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

// Length of what stands before the document's own content: white space
// and comments, then the document type when there is one.
qsizetype StartOfContent(const QByteArray& html, qsizetype from)
{
    qsizetype at = from;
    for (;;) {
        while (at < html.size() && (html[at] == ' ' || html[at] == '\t' || html[at] == '\n' || html[at] == '\r'
                                    || html[at] == '\f'))
            ++at;
        if (html.mid(at, 4) == "<!--") {
            const qsizetype end = html.indexOf("-->", at + 4);
            if (end < 0)
                return from;
            at = end + 3;
            continue;
        }
        break;
    }
    if (html.mid(at, 9).toLower() == "<!doctype") {
        const qsizetype end = html.indexOf('>', at);
        return end < 0 ? from : end + 1;
    }
    return from;
}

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

QByteArray WithLocalPagePolicy(const QByteArray& html, bool& utf8)
{
    utf8 = false;
    QByteArray text = html;
    qsizetype from = 0;
    if (text.startsWith("\xEF\xBB\xBF")) {
        from = 3;
    } else if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) {
        // The policy cannot be put into a UTF-16 document as bytes of its own.
        QStringDecoder decode(text.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString decoded = decode(text.mid(2));
        text = decoded.toUtf8();
        utf8 = true;
    }
    const QByteArray meta = QByteArray("<meta http-equiv=\"Content-Security-Policy\" content=\"") + kPolicy + "\">";
    const qsizetype at = StartOfContent(text, from);
    return text.left(at) + meta + text.mid(at);
}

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
    CarryQueryAndFragment(url, file);
    return file;
}

bool IsLocalPageAddress(const QUrl& url)
{
    return url.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) == 0;
}

} // namespace platform::web
