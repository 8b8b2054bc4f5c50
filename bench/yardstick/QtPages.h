// The yardstick of the reader's benchmarks: a plain Qt program doing the
// work the reader does on a page, with Qt's own means. It reads the course
// file's pages (the page records, through the course store) and shows each
// element as a plain Qt program would: rich text in a QTextEdit, pictures
// decoded by Qt, buttons as QPushButton, in a main window with a menu bar,
// a tool bar and a status bar.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QWidget;

namespace yardstick {

struct Element {
    enum class Kind { Text, Picture, Button } kind = Kind::Text;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string html;                  // text: the rich text as HTML
    std::string caption;               // button
    std::vector<unsigned char> bytes;  // picture: the file's bytes
};

struct Page {
    std::string file;
    std::vector<Element> elements;
};

// Every page of the course (its ".PG" sub-files, in the store's order) with
// the elements the yardstick shows; empty when the file cannot be read.
std::vector<Page> ReadCourse(const std::string& path);

// The rich text of a text element as HTML (bold, italic, underline and
// sizes kept; hidden text, font and colour tables left out).
std::string RtfToHtml(const std::string& rtf);

class Window {
public:
    Window(int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Replaces the shown page with this one, decoding its pictures; then
    // paints (the caller runs the event loop or calls Paint).
    void ShowPage(const Page& page);
    // Paints the window now (as the program's UpdateWindow does).
    void Paint();

private:
    std::unique_ptr<QMainWindow> m_window;
    QWidget* m_page = nullptr;
    int m_width, m_height;
};

} // namespace yardstick
