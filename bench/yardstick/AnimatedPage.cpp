// The yardstick of the web element's cost: a plain Qt program that shows an
// animated picture (the file named first) at 800x600 in a main window with
// a menu bar, a tool bar and a status bar, as the program's page does, and,
// with a second argument, a web view on that address at (20, 20), 300x200,
// in the same window, as a Qt program holding a web page does. It runs
// until it is ended.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMovie>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Open"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* page = new QWidget;
    page->setFixedSize(800, 600);
    auto* picture = new QLabel(page);
    picture->setGeometry(0, 0, 800, 600);
    auto* movie = new QMovie(QString::fromLocal8Bit(argv[1]), QByteArray(), picture);
    picture->setMovie(movie);
    movie->start();
    if (argc > 2) {
        auto* view = new QWebEngineView(page);
        view->setGeometry(20, 20, 300, 200);
        view->setUrl(QUrl(QString::fromLocal8Bit(argv[2])));
    }
    window.setCentralWidget(page);
    window.show();
    return app.exec();
}
