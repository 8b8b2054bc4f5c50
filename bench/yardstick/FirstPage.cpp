// The yardstick's start-up: a plain Qt program that starts, reads the
// course named on its command line and shows its first page (the first
// ".PG" sub-file) in a main window with a menu bar, a tool bar and a status
// bar. It prints "times=<microseconds from start to first page painted>".
#include "bench/yardstick/QtPages.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::vector<yardstick::Page> pages = yardstick::ReadCourse(argv[1]);
    if (pages.empty())
        return 1;
    yardstick::Window window(800, 600);
    window.ShowPage(pages.front());
    window.Paint();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    std::printf("times=%lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()));
    return 0;
}
