/*
 * Serves help made of plain HTML pages: it picks a contents tree, a keyword index and search
 * results out of them by regular expressions and text matching, and shows them in one window. The
 * parsed lists are kept in that window alone, so the free functions read the files anew on every
 * call. Inside, places travel as strings of the form "path#anchor", and the public functions
 * convert between CString and Qt strings. ShowHelpFile checks the file, creates or reuses the
 * window in g_window, loads its lists, then picks the tab and the page. Closing the window
 * destroys it, which empties g_window.
 */
#include "platform/ui/HelpEngine.h"

#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace platform {

namespace {

// Titles, keywords and queries cross as UTF-8; file paths must take the pair below instead.
QString ToQt(const CString& s) { return QString::fromStdString(ToUtf8(s.str())); }
CString FromQt(const QString& s) { return FromUtf8(s.toStdString()); }
// Paths cross by the file-name rule of the path service.
QString PathToQt(const CString& s) { return QString::fromStdString(NativePathNoMatch(s.str())); }
CString PathFromQt(const QString& s) { return ProgramPath(s.toStdString()); }

QString ReadText(const QString& path)
{
    QFile file(path);
    // A page that cannot be opened reads as empty text, so the callers find no matches in it and
    // carry on without an error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Parsing as HTML drops tags and decodes entities, and simplified() folds line breaks and runs of
// spaces: "Save &amp; <b>close</b>" becomes "Save & close".
QString PlainText(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText().simplified(); }

QString PageTitle(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? PlainText(m.captured(1)) : QString();
}

// A page's address made whole against the folder of the help file.
QString Resolve(const QString& folder, const QString& href)
{
    // The anchor is cut off first so that only the file part goes through path cleaning, and is
    // put back after it: with folder "/h", "sub/../a.html#x" becomes "/h/a.html#x".
    const int hash = href.indexOf('#');
    const QString file = hash < 0 ? href : href.left(hash);
    const QString anchor = hash < 0 ? QString() : href.mid(hash);
    return QDir::cleanPath(QDir(folder).absoluteFilePath(file)) + anchor;
}

// One link of the contents. The depth is 0 for the outermost list, and the target is an absolute
// path, with "#anchor" when the link had one.
struct ContentsLine {
    int depth;
    QString title;
    QString target;
};

std::vector<ContentsLine> Contents(const QString& helpFile)
{
    std::vector<ContentsLine> lines;
    const QString html = ReadText(helpFile);
    const QString folder = QFileInfo(helpFile).absolutePath();
    // The contents are the nested lists of the list of class "contents".
    const int start = html.indexOf(QStringLiteral("<ul class=\"contents\">"));
    // A help file without this exact tag has empty contents; the index and the search still work
    // from the pages in the folder.
    if (start < 0)
        return lines;
    static const QRegularExpression token(QStringLiteral("<(/?)ul\\b[^>]*>|<a\\s+href=\"([^\"]*)\"[^>]*>(.*?)</a>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    // The scan starts at the outer list's own tag, which raises the depth to 0. A nested "<ul>"
    // makes it 1 and its "</ul>" 0 again; the outer "</ul>" makes it -1 and ends the scan, so
    // links further down the page are not taken as contents.
    int depth = -1;
    for (auto it = token.globalMatch(html, start); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Groups 2 and 3 belong to the link alternative, so text in either marks a link. Otherwise
        // the match is a list tag, and group 1 holds the slash of a closing one.
        if (m.capturedLength(2) > 0 || !m.captured(3).isEmpty()) {
            lines.push_back({std::max(depth, 0), PlainText(m.captured(3)), Resolve(folder, m.captured(2))});
        } else if (m.captured(1).isEmpty()) {
            ++depth;
        } else if (--depth < 0) {
            break;
        }
    }
    return lines;
}

// The pages of the help: those of the contents first, in their order, then
// the other pages of the folder.
QStringList Pages(const QString& helpFile)
{
    // The order matters to the callers: search results are listed in it, and Topic opens the first
    // page found for a keyword, which favours pages named early in the contents.
    QStringList pages{QFileInfo(helpFile).absoluteFilePath()};
    for (const ContentsLine& line : Contents(helpFile)) {
        // Without the anchor, links to "a.html#x" and "a.html#y" count as one page.
        const QString page = line.target.section('#', 0, 0);
        if (!pages.contains(page))
            pages << page;
    }
    const QDir folder = QFileInfo(helpFile).absoluteDir();
    // Subfolders are not entered; a page there takes part only when the contents link to it.
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        const QString page = folder.absoluteFilePath(name);
        if (!pages.contains(page))
            pages << page;
    }
    return pages;
}

// A keyword in the spelling met first, with its pages in the order of Pages and no page twice.
struct IndexLine {
    QString keyword;
    QStringList pages;
};

std::vector<IndexLine> Index(const QString& helpFile)
{
    // The name attribute must come directly before content, both in double quotes. One such tag is
    // read per page, the first.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    // Keyed by the lower-case keyword, so "Print" and "print" on two pages share one line, and
    // walking the map at the end gives the lines in sorted order.
    std::map<QString, IndexLine> byKey;
    for (const QString& page : Pages(helpFile)) {
        const QRegularExpressionMatch m = meta.match(ReadText(page));
        if (!m.hasMatch())
            continue;
        // "Save; Save as;" gives "Save" and "Save as"; the empty piece after the last semicolon is
        // skipped below.
        for (const QString& word : m.captured(1).split(';')) {
            const QString keyword = PlainText(word);
            if (keyword.isEmpty())
                continue;
            IndexLine& line = byKey[keyword.toLower()];
            if (line.keyword.isEmpty())
                line.keyword = keyword;
            // Every line made here receives at least one page, which Topic relies on when it takes
            // pages.front().
            if (!line.pages.contains(page))
                line.pages << page;
        }
    }
    std::vector<IndexLine> lines;
    for (auto& [key, line] : byKey)
        lines.push_back(line);
    return lines;
}

// The place on the page whose heading names the keyword ("page#id"), else
// the page.
QString PlaceOnPage(const QString& page, const QString& keyword)
{
    // A heading counts only when id is its first attribute, since the id becomes the anchor to
    // jump to.
    static const QRegularExpression heading(QStringLiteral("<h[1-6]\\s+id=\"([^\"]+)\"[^>]*>(.*?)</h[1-6]>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QString html = ReadText(page);
    for (auto it = heading.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Part of the heading is enough, case ignored: "print" finds a heading "Printing a report"
        // with id "printing" and gives "page#printing". The first such heading on the page wins.
        if (PlainText(m.captured(2)).toLower().contains(keyword.toLower()))
            return page + '#' + m.captured(1);
    }
    return page;
}

// Finds the place for a keyword, case ignored: an equal keyword first, else the first in sorted
// order that begins with the text. With "page setup" and "print" indexed, "pri" leads to "print"
// and "p" to "page setup". The result is empty when nothing fits.
QString Topic(const QString& helpFile, const QString& keyword)
{
    const QString wanted = keyword.trimmed().toLower();
    if (wanted.isEmpty())
        return QString();
    const std::vector<IndexLine> index = Index(helpFile);
    for (const IndexLine& line : index)
        if (line.keyword.toLower() == wanted)
            return PlaceOnPage(line.pages.front(), line.keyword);
    for (const IndexLine& line : index)
        if (line.keyword.toLower().startsWith(wanted))
            return PlaceOnPage(line.pages.front(), line.keyword);
    return QString();
}

QStringList Search(const QString& helpFile, const QString& query)
{
    // Skipping empty parts makes a query of blanks yield no words at all.
    const QStringList words = query.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList found;
    // With no words the test below would hold for every page, so an empty query has to end here
    // with no results.
    if (words.isEmpty())
        return found;
    for (const QString& page : Pages(helpFile)) {
        // Markup is removed first so that tag and attribute names are not found. Words match
        // inside longer ones too: "print" finds a page that says "printer". All words must occur,
        // in whatever order.
        const QString text = PlainText(ReadText(page)).toLower();
        bool all = true;
        for (const QString& word : words)
            all = all && text.contains(word);
        if (all)
            found << page;
    }
    return found;
}

// The help window: the contents, the index and the search on the left, the
// page on the right, Back, Forward and Contents above.
class HelpWindow : public QWidget {
public:
    HelpWindow()
    {
        setObjectName(QStringLiteral("HelpWindow"));
        // Closing deletes the window with its lists and history; g_window notices this, and the
        // next request builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        auto* buttons = new QHBoxLayout;
        m_contentsButton = new QPushButton(QStringLiteral("&Contents"), this);
        m_back = new QPushButton(QStringLiteral("< &Back"), this);
        m_forward = new QPushButton(QStringLiteral("&Forward >"), this);
        buttons->addWidget(m_contentsButton);
        buttons->addWidget(m_back);
        buttons->addWidget(m_forward);
        buttons->addStretch();
        layout->addLayout(buttons);

        auto* splitter = new QSplitter(this);
        m_tabs = new QTabWidget(splitter);
        m_tree = new QTreeWidget;
        m_tree->header()->hide();
        m_tabs->addTab(m_tree, QStringLiteral("Contents"));

        auto* indexPane = new QWidget;
        auto* indexLayout = new QVBoxLayout(indexPane);
        indexLayout->addWidget(new QLabel(QStringLiteral("Type the first letters of a keyword:")));
        m_indexFilter = new QLineEdit;
        indexLayout->addWidget(m_indexFilter);
        m_indexList = new QListWidget;
        indexLayout->addWidget(m_indexList);
        m_tabs->addTab(indexPane, QStringLiteral("Index"));

        auto* searchPane = new QWidget;
        auto* searchLayout = new QVBoxLayout(searchPane);
        searchLayout->addWidget(new QLabel(QStringLiteral("Words to find:")));
        auto* searchRow = new QHBoxLayout;
        m_searchText = new QLineEdit;
        auto* searchButton = new QPushButton(QStringLiteral("&Search"));
        searchRow->addWidget(m_searchText);
        searchRow->addWidget(searchButton);
        searchLayout->addLayout(searchRow);
        m_searchList = new QListWidget;
        searchLayout->addWidget(m_searchList);
        m_tabs->addTab(searchPane, QStringLiteral("Search"));

        m_browser = new QTextBrowser(splitter);
        // The browser must not open links by itself: clicks arrive as anchorClicked, and Follow
        // decides between this window and the desktop.
        m_browser->setOpenLinks(false);
        // Adding the two in this order fixes their places: index 0 is the tabs and index 1 the
        // page, the pane that takes the extra width below.
        splitter->addWidget(m_tabs);
        splitter->addWidget(m_browser);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({260, 640});
        layout->addWidget(splitter, 1);

        connect(m_contentsButton, &QPushButton::clicked, this, [this] { ShowPage(m_file); });
        connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
        connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Follow(url); });
        // Both signals are needed: itemActivated covers the keyboard, itemClicked a single click
        // with the mouse. The index and result lists do the same.
        connect(m_tree, &QTreeWidget::itemActivated, this,
                [this](QTreeWidgetItem* item) { ShowPage(item->data(0, Qt::UserRole).toString()); });
        connect(m_tree, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { ShowPage(item->data(0, Qt::UserRole).toString()); });
        connect(m_indexFilter, &QLineEdit::textChanged, this, [this](const QString& text) { FilterIndex(text); });
        // Return opens the row that FilterIndex has made current, so a keyword can be typed and
        // opened without the mouse.
        connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
            if (QListWidgetItem* item = m_indexList->currentItem())
                ShowPage(item->data(Qt::UserRole).toString());
        });
        auto openItem = [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); };
        connect(m_indexList, &QListWidget::itemActivated, this, openItem);
        connect(m_indexList, &QListWidget::itemClicked, this, openItem);
        connect(m_searchList, &QListWidget::itemActivated, this, openItem);
        connect(m_searchList, &QListWidget::itemClicked, this, openItem);
        connect(searchButton, &QPushButton::clicked, this, [this] { RunSearch(); });
        connect(m_searchText, &QLineEdit::returnPressed, this, [this] { RunSearch(); });
        // The browser reports a change of its history, not the starting state, so the buttons
        // begin disabled here.
        m_back->setEnabled(false);
        m_forward->setEnabled(false);
        resize(920, 680);
    }

    void Load(const QString& file)
    {
        // Asking again for the file already loaded keeps the lists and the history and avoids
        // reading all pages again.
        if (file == m_file)
            return;
        m_file = file;
        m_tree->clear();
        // The chain of open ancestors: entry n is the latest item at level n, and the last entry
        // is the parent of the next item.
        std::vector<QTreeWidgetItem*> parents;
        for (const ContentsLine& line : Contents(file)) {
            // Cutting the chain to the line's depth closes deeper levels. For depths 0, 1, 1, 0 it
            // has 0, 1, 1 and 0 entries here, so the second and third items go under the first and
            // the fourth is top level. The minimum keeps a line that skips a level from adding
            // null parents; it hangs under the last item.
            parents.resize(std::min<size_t>(parents.size(), line.depth));
            auto* item = parents.empty() ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(parents.back());
            item->setText(0, line.title);
            item->setData(0, Qt::UserRole, line.target);
            parents.push_back(item);
        }
        m_tree->expandToDepth(0);
        m_indexList->clear();
        for (const IndexLine& line : Index(file))
            for (const QString& page : line.pages) {
                // A keyword found on several pages gets one row for each, told apart by the page
                // title in brackets; the keyword stays in front so that typing its first letters
                // still finds the row.
                auto* item = new QListWidgetItem(line.pages.size() > 1 ? line.keyword + QStringLiteral(" (") +
                                                                             PageTitle(ReadText(page)) + ')'
                                                                       : line.keyword,
                                                 m_indexList);
                item->setData(Qt::UserRole, page);
            }
        m_browser->clearHistory();
        const QString title = PageTitle(ReadText(file));
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    }

    void ShowPage(const QString& target)
    {
        // Rows without a stored place, such as the "No topic" line of the search, give an empty
        // string, and clicking them does nothing.
        if (target.isEmpty())
            return;
        const int hash = target.indexOf('#');
        // fromLocalFile would take a "#" as part of the file name, so the anchor is split off and
        // set as the URL's fragment.
        QUrl url = QUrl::fromLocalFile(hash < 0 ? target : target.left(hash));
        if (hash >= 0)
            url.setFragment(target.mid(hash + 1));
        m_browser->setSource(url);
    }

    void Follow(const QUrl& link)
    {
        // Relative links count from the page on view: "b.html#x" on "/h/a.html" leads to
        // "/h/b.html#x".
        const QUrl url = m_browser->source().resolved(link);
        // A link with a scheme other than file, such as a web or mail address, goes to the program
        // the desktop has for it; the help page stays as it is.
        if (!url.isLocalFile() && !url.scheme().isEmpty()) {
            QDesktopServices::openUrl(url);
            return;
        }
        m_browser->setSource(url);
    }

    // Follows a link of the page on view as a click would. The href must equal the text in the
    // page's source exactly, as entities are not decoded; a link the page does not hold returns
    // false and changes nothing.
    bool FollowHref(const QString& href)
    {
        static const QRegularExpression anchor(QStringLiteral("href=\"([^\"]*)\""));
        const QString html = ReadText(m_browser->source().toLocalFile());
        for (auto it = anchor.globalMatch(html); it.hasNext();)
            if (it.next().captured(1) == href) {
                Follow(QUrl(href));
                return true;
            }
        return false;
    }

    // Puts path and fragment together again in the form that ShowPage takes apart.
    QString Shown() const
    {
        const QUrl source = m_browser->source();
        QString page = source.toLocalFile();
        if (source.hasFragment())
            page += '#' + source.fragment();
        return page;
    }
    QString ShownTitle() const { return m_browser->documentTitle(); }
    bool Back()
    {
        if (!m_browser->isBackwardAvailable())
            return false;
        // Going through the button keeps one path for the user's click and for callers. Its
        // enabled state follows the browser's history, so it accepts the click whenever the test
        // above passes.
        m_back->click();
        return true;
    }
    bool Forward()
    {
        if (!m_browser->isForwardAvailable())
            return false;
        m_forward->click();
        return true;
    }
    // The tabs count in the order they were added: 0 contents, 1 index, 2 search.
    void ShowTab(int index) { m_tabs->setCurrentIndex(index); }
    // Setting a different text fires textChanged, so FilterIndex selects the matching row just as
    // if the user had typed it.
    void SetIndexText(const QString& text) { m_indexFilter->setText(text); }
    const QString& File() const { return m_file; }

private:
    // No row is hidden: the list jumps to the first keyword that begins with the text. Empty text
    // fits the first row, and a text that fits none leaves the selection where it was.
    void FilterIndex(const QString& text)
    {
        const QString wanted = text.trimmed().toLower();
        QListWidgetItem* first = nullptr;
        for (int i = 0; i < m_indexList->count(); ++i) {
            QListWidgetItem* item = m_indexList->item(i);
            const bool match = item->text().toLower().startsWith(wanted);
            if (match && !first)
                first = item;
        }
        if (first) {
            m_indexList->setCurrentItem(first);
            m_indexList->scrollToItem(first, QAbstractItemView::PositionAtTop);
        }
    }

    void RunSearch()
    {
        m_searchList->clear();
        const QStringList found = Search(m_file, m_searchText->text());
        for (const QString& page : found) {
            auto* item = new QListWidgetItem(PageTitle(ReadText(page)), m_searchList);
            item->setData(Qt::UserRole, page);
        }
        // This row carries no page, which ShowPage takes as nothing to open.
        if (found.isEmpty())
            new QListWidgetItem(QStringLiteral("No topic holds these words."), m_searchList);
    }

    // The start page of the loaded help, empty until the first Load; the Contents button and the
    // search work from it.
    QString m_file;
    QPushButton* m_contentsButton = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QListWidget* m_indexList = nullptr;
    QLineEdit* m_searchText = nullptr;
    QListWidget* m_searchList = nullptr;
    QTextBrowser* m_browser = nullptr;
};

// Becomes null by itself once the window is destroyed. A closed window is deleted a little later
// by the event loop, so the Shown functions below also test that it is visible.
QPointer<HelpWindow> g_window;

} // namespace

CString FindHelpFile(const char* pszAppName)
{
    // "<name>.html" in "help" beside the program (where the build puts it),
    // else in the data folder of an installed program.
    const QString name = QString::fromLatin1(pszAppName ? pszAppName : "").toLower() + QStringLiteral(".html");
    // Qt knows this folder only after the application object exists, so that must be created
    // before the call.
    const QString program = QCoreApplication::applicationDirPath();
    // chopped(5) takes ".html" off again: for "Demo" the second folder is "../share/demo/help/",
    // seen from the program's folder.
    const QString folders[] = {program + QStringLiteral("/help/"),
                               program + QStringLiteral("/../share/") + name.chopped(5) + QStringLiteral("/help/")};
    for (const QString& folder : folders)
        if (QFileInfo(folder + name).isFile())
            return PathFromQt(QDir::cleanPath(folder + name));
    // With neither file present the first choice is returned all the same, and ShowHelpFile then
    // answers FALSE for it.
    return PathFromQt(QDir::cleanPath(folders[0] + name));
}

std::vector<HelpContentsEntry> ReadHelpContents(const CString& strHelpFile)
{
    std::vector<HelpContentsEntry> entries;
    for (const ContentsLine& line : Contents(PathToQt(strHelpFile)))
        entries.push_back({line.depth, FromQt(line.title), PathFromQt(line.target)});
    return entries;
}

std::vector<HelpIndexEntry> ReadHelpIndex(const CString& strHelpFile)
{
    std::vector<HelpIndexEntry> entries;
    for (const IndexLine& line : Index(PathToQt(strHelpFile))) {
        HelpIndexEntry entry{FromQt(line.keyword), {}};
        for (const QString& page : line.pages)
            entry.pages.push_back(PathFromQt(page));
        entries.push_back(std::move(entry));
    }
    return entries;
}

CString FindHelpTopic(const CString& strHelpFile, const CString& strKeyword)
{
    return PathFromQt(Topic(PathToQt(strHelpFile), ToQt(strKeyword)));
}

std::vector<CString> SearchHelp(const CString& strHelpFile, const CString& strQuery)
{
    std::vector<CString> pages;
    for (const QString& page : Search(PathToQt(strHelpFile), ToQt(strQuery)))
        pages.push_back(PathFromQt(page));
    return pages;
}

CString ShownHelpPage() { return g_window && g_window->isVisible() ? PathFromQt(g_window->Shown()) : CString(); }
RECT ShownHelpWindowRect()
{
    RECT r{0, 0, 0, 0};
    if (g_window && g_window->isVisible()) {
        const QRect f = g_window->frameGeometry();
        // The right and bottom of a RECT lie one past the last pixel, while QRect::right() is that
        // pixel itself. With left 100 and width 920 the result is 1020, where right() would give
        // 1019.
        r = RECT{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
    }
    return r;
}

CString ShownHelpTitle() { return g_window && g_window->isVisible() ? FromQt(g_window->ShownTitle()) : CString(); }
BOOL HelpWindowBack() { return g_window && g_window->Back() ? TRUE : FALSE; }
BOOL HelpWindowForward() { return g_window && g_window->Forward() ? TRUE : FALSE; }
BOOL HelpWindowFollowLink(const CString& strHref)
{
    return g_window && g_window->FollowHref(ToQt(strHref)) ? TRUE : FALSE;
}

void CloseHelpWindow()
{
    if (g_window)
        g_window->close();
}

namespace {

// A new help window keeps its size where the screen has the room and is
// centred in the screen's free area (the one of the window the user works
// in), its title bar and borders counted, so none of it lies off the screen.
void FitOnScreen(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // There is no active window while the user works in another program; the primary screen serves
    // then.
    if (QWidget* active = QApplication::activeWindow())
        screen = active->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds is not known before the window is
    // shown: leave room for a title bar and borders.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 40;
    // In a free area of 1024 by 768 the window keeps 920 by 680; in one of 800 by 600 it shrinks
    // to 784 by 560. The lower bound of 1 keeps the size valid on a tiny area.
    const QSize size(std::max(1, std::min(window->width(), area.width() - kFrameWidth)),
                     std::max(1, std::min(window->height(), area.height() - kFrameHeight)));
    window->resize(size);
    // Half of the room left over goes before the window: for 1024 by 768 that is 44 across and 24
    // down. Adding the area's origin places it on the right screen and clear of panels.
    window->move(area.x() + std::max(0, (area.width() - kFrameWidth - size.width()) / 2),
                 area.y() + std::max(0, (area.height() - kFrameHeight - size.height()) / 2));
}

} // namespace

BOOL ShowHelpFile(const CString& strHelpFile, UINT uCommand, ULONG_PTR dwData)
{
    // Handled before the file is looked at, so closing works with whatever path is passed, and
    // succeeds when no window is open.
    if (uCommand == HELP_QUIT) {
        CloseHelpWindow();
        return TRUE;
    }
    const QString file = QFileInfo(PathToQt(strHelpFile)).absoluteFilePath();
    // Tested before the window is touched: a missing file returns FALSE and leaves a help window
    // that is already open unchanged.
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable())
        return FALSE;
    // An open window is reused with the size and position the user gave it; only a new one is
    // fitted to the screen.
    if (!g_window) {
        g_window = new HelpWindow;
        FitOnScreen(g_window);
    }
    // Must come before SetIndexText, which selects a row in the index list filled here.
    g_window->Load(file);
    QString target = file;
    int tab = 0;
    // For this command dwData is the address of a null-terminated narrow string. Other commands,
    // or a zero dwData, open the start page with the contents tab.
    if (uCommand == HELP_KEY && dwData != 0) {
        const QString keyword = ToQt(CString(reinterpret_cast<const char*>(dwData)));
        const QString topic = Topic(file, keyword);
        // An unknown keyword still opens the help at its start page, with the index tab in front
        // and the word filled in for the user to change.
        if (!topic.isEmpty())
            target = topic;
        g_window->SetIndexText(keyword);
        tab = 1;
    }
    g_window->ShowTab(tab);
    g_window->ShowPage(target);
    g_window->show();
    // A window already open may lie behind others, and show() alone would not bring it forward.
    g_window->raise();
    g_window->activateWindow();
    return TRUE;
}

} // namespace platform
