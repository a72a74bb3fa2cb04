// The start-up benchmark's baseline: a bare frameless window of the given
// size holding one web view, and nothing else, started with the program's
// application attributes.
#include <QApplication>
#include <QMainWindow>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QMainWindow window;
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
    window.setCentralWidget(new QWebEngineView);
    window.resize(args.value(1, QStringLiteral("1480")).toInt(), args.value(2, QStringLiteral("850")).toInt());
    window.show();
    return app.exec();
}
