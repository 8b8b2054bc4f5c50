// The yardstick of the web element's cost: a plain Qt program that shows an
// animated picture (the file named first) at 800x600 in a main window with
// a menu bar, a tool bar and a status bar, as the program's page does.
// Built with YARDSTICK_WEB, it also shows a web view on the address named
// second at (20, 20), 300x200, in the same window, as a Qt program holding
// a web page does; "-" for the picture shows none. Its web view draws with
// OpenGL as Qt's default, or with Qt Quick's software adaptation when
// YARDSTICK_SOFTWARE=1. It runs until it is ended.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMovie>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#ifdef YARDSTICK_WEB
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineView>

#include <unistd.h>
#endif

int main(int argc, char** argv)
{
#ifdef YARDSTICK_WEB
    // As Qt's web view asks of a program that makes it after its start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qgetenv("YARDSTICK_SOFTWARE") == "1")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine's processes refuse to start as root inside their sandbox,
    // as the program knows too.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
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
    if (QString::fromLocal8Bit(argv[1]) != QLatin1String("-")) {
        auto* movie = new QMovie(QString::fromLocal8Bit(argv[1]), QByteArray(), picture);
        picture->setMovie(movie);
        movie->start();
    }
#ifdef YARDSTICK_WEB
    if (argc > 2) {
        auto* view = new QWebEngineView(page);
        // The size of the web element of the course measured.
        const bool bLarge = qgetenv("YARDSTICK_LARGE_VIEW") == "1";
        view->setGeometry(20, 20, bLarge ? 500 : 300, bLarge ? 350 : 200);
        view->setUrl(QUrl(QString::fromLocal8Bit(argv[2])));
    }
#endif
    window.setCentralWidget(page);
    window.show();
    return app.exec();
}
