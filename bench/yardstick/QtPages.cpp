/*
 * Reads the pages of a course from its store and shows them with stock Qt widgets. ReadCourse
 * walks the page sub-files, cuts each into consecutive records and turns the kinds it knows into
 * elements, passing rich text through RtfToHtml and fetching picture bytes from sub-files of their
 * own. Window::ShowPage then builds one widget per element inside a new central widget, and Paint
 * draws the window. Text is therefore converted while reading, but pictures are decoded only while
 * showing, so the two costs fall into different calls.
 */
#include "bench/yardstick/QtPages.h"

#include "platform/core/StringArray.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include <cctype>
#include <memory>

namespace yardstick {

namespace {

// An empty result stands for a sub-file that cannot be opened as well as for one without content;
// callers cannot tell them apart.
std::vector<unsigned char> ReadSubFile(CPmtStore& store, const char* name)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&store, name, CFile::modeRead))
        return {};
    std::vector<unsigned char> bytes(file.GetLength());
    // Cut to the count Read returned, so a short read leaves no zero bytes at the end.
    if (!bytes.empty())
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    file.Close();
    return bytes;
}

} // namespace

std::vector<Page> ReadCourse(const std::string& path)
{
    std::vector<Page> pages;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return pages;
    // The array of names is owned here and freed on return.
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (int i = 0; i < names->GetSize(); ++i) {
        const CString name = names->GetAt(i);
        if (name.Right(3) != ".PG")
            continue;
        const std::vector<unsigned char> bytes = ReadSubFile(store, name.GetString());
        Page page;
        page.file = name.GetString();
        for (int offset = 0; offset < static_cast<int>(bytes.size());) {
            CDataChunk record;
            int total = 0;
            // A record that cannot be read, or one of no length, ends the page: without a positive
            // total the offset would never advance. Elements read before it are kept.
            if (!record.LoadFromBlock(bytes.data() + offset, static_cast<int>(bytes.size()) - offset, &total) ||
                total <= 0)
                break;
            offset += total;
            Element e;
            record.GetInt(0, e.x);
            record.GetInt(1, e.y);
            record.GetInt(2, e.cx);
            record.GetInt(3, e.cy);
            const CString kind = record.GetName();
            if (kind == "TERTEXT") {
                int length = 0;
                const void* rtf = nullptr;
                if (record.GetCharArray(1401, &length, &rtf))
                    e.html = RtfToHtml(std::string(static_cast<const char*>(rtf), static_cast<size_t>(length)));
                e.kind = Element::Kind::Text;
            } else if (kind == "IMAGE") {
                e.kind = Element::Kind::Picture;
                // The record holds only the name of the picture's sub-file, in field 25.
                e.bytes = ReadSubFile(store, record.GetString(25).GetString());
            } else if (kind == "FCNBT") {
                e.kind = Element::Kind::Button;
                e.caption = record.GetString(116).GetString();
            } else {
                // Other kinds are passed over; the offset already points at the next record.
                continue;
            }
            page.elements.push_back(std::move(e));
        }
        pages.push_back(std::move(page));
    }
    store.Close();
    return pages;
}

// One pass with a stack of looks, one entry per open group. Visible characters gather in a run,
// which is written as a span when the look changes or a paragraph ends. For example, "{\b key}"
// gives a 12pt span holding <b>key</b>.
std::string RtfToHtml(const std::string& rtf)
{
    struct State {
        bool skip = false, bold = false, italic = false, underline = false;
        // In half points, as RTF counts: 24 is 12pt, the size when no \fs is given.
        int size = 24;
    };
    std::vector<State> stack(1);
    std::string html = "<p>";
    // Text runs of one look share one span.
    std::string run;
    State runState;
    auto flush = [&] {
        if (run.empty())
            return;
        std::string open, close;
        // Closing tags are put in front of those already there, so bold and italic nest as
        // <b><i>...</i></b>.
        if (runState.bold) open += "<b>", close = "</b>" + close;
        if (runState.italic) open += "<i>", close = "</i>" + close;
        if (runState.underline) open += "<u>", close = "</u>" + close;
        html += "<span style=\"font-size:" + std::to_string(runState.size / 2) + "pt\">" + open + run + close + "</span>";
        run.clear();
    };
    auto text = [&](char c) {
        const State& s = stack.back();
        if (s.skip)
            return;
        // Looks are compared only when a visible character arrives, so groups that open and close
        // without text produce no empty spans.
        if (s.bold != runState.bold || s.italic != runState.italic || s.underline != runState.underline ||
            s.size != runState.size) {
            flush();
            runState = s;
        }
        run += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
    };
    for (size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            // A group starts with the look around it; popping at its end brings the outer look
            // back.
            stack.push_back(stack.back());
        } else if (c == '}') {
            // The bottom entry is never popped, so stack.back() stays valid even with a surplus
            // closing brace.
            if (stack.size() > 1)
                stack.pop_back();
        } else if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf[i + 1];
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                ++i;
                if (n == '\'' && i + 2 < rtf.size()) {
                    // Two hex digits give one byte: \'e9 becomes 0xE9, which ShowPage later reads
                    // as Latin-1.
                    text(static_cast<char>(std::stoi(rtf.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                } else if (n == '{' || n == '}' || n == '\\') {
                    text(n);
                }
                continue;
            }
            // Splits a control word into name and number: "\fs20 Text" gives "fs" and "20". The
            // one space after it is a delimiter and is swallowed; i stops at the last character
            // used, as the loop adds one.
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k]))))
                ++k;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])))
                ++k;
            const std::string arg = rtf.substr(j, k - j);
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            i = k - 1;
            State& s = stack.back();
            // Set on the current group, so nested groups inherit it and the closing brace ends it.
            if (word == "fonttbl" || word == "colortbl" || word == "v")
                s.skip = true;
            else if (word == "b")
                s.bold = arg != "0";
            else if (word == "i")
                s.italic = arg != "0";
            else if (word == "ul")
                s.underline = true;
            else if (word == "ulnone")
                s.underline = false;
            else if (word == "fs" && !arg.empty())
                s.size = std::stoi(arg);
            else if (word == "par" && !s.skip) {
                // Written first, so that the run stays inside the paragraph it belongs to.
                flush();
                html += "</p><p>";
            }
        } else if (c != '\n' && c != '\r') {
            text(c);
        }
    }
    flush();
    return html + "</p>";
}

Window::Window(int width, int height) : m_window(std::make_unique<QMainWindow>()), m_width(width), m_height(height)
{
    for (const char* title : {"&File", "&Edit", "&View", "&Go", "&Help"}) {
        QMenu* menu = m_window->menuBar()->addMenu(QString::fromLatin1(title));
        for (int i = 0; i < 6; ++i)
            menu->addAction(QString("Command %1").arg(i));
    }
    QToolBar* tools = m_window->addToolBar("Tools");
    for (const char* name : {"Open", "Print", "Contents", "Index", "Back", "Previous", "Next", "Help"})
        tools->addAction(QString::fromLatin1(name));
    m_window->statusBar()->showMessage("Ready");
    // Leaves room for the bars around a page of fixed size.
    m_window->resize(width + 40, height + 100);
    m_window->show();
}

// Defined here because the header only declares QMainWindow, and unique_ptr needs the full type to
// delete it.
Window::~Window() = default;

void Window::ShowPage(const Page& page)
{
    // Takes the old element widgets with it, as they are its children; on the first call the
    // pointer is null and nothing happens.
    delete m_page;
    m_page = new QWidget;
    m_page->setFixedSize(m_width, m_height);
    m_page->setAutoFillBackground(true);
    for (const Element& e : page.elements) {
        QWidget* w = nullptr;
        switch (e.kind) {
        case Element::Kind::Text: {
            auto* edit = new QTextEdit(m_page);
            edit->setReadOnly(true);
            edit->setHtml(QString::fromLatin1(e.html.c_str()));
            w = edit;
            break;
        }
        case Element::Kind::Picture: {
            auto* label = new QLabel(m_page);
            QImage image = QImage::fromData(e.bytes.data(), static_cast<int>(e.bytes.size()));
            // Stretched to the element's box without keeping the proportions.
            label->setPixmap(QPixmap::fromImage(image.scaled(e.cx, e.cy)));
            w = label;
            break;
        }
        case Element::Kind::Button:
            w = new QPushButton(QString::fromLatin1(e.caption.c_str()), m_page);
            break;
        }
        w->setGeometry(e.x, e.y, e.cx, e.cy);
    }
    m_window->setCentralWidget(m_page);
    m_page->show();
}

void Window::Paint()
{
    // Unlike update(), repaint() draws before it returns, without waiting for the event loop.
    m_window->repaint();
}

} // namespace yardstick
