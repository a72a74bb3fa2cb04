// svgrender IN.svg OUT.(png|ico) : draws an SVG at its own size into a picture.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is built, since the platform plugin is chosen then; offscreen
    // lets the tool run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The argument list includes the program name, so three entries means exactly IN and OUT;
    // usage errors exit with 2, read or write failures with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: svgrender IN.svg OUT.png|OUT.ico\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svgrender: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so clearing to transparent keeps areas the SVG leaves
    // undrawn see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // The suffix test is case-sensitive: "x.ICO" is written as PNG.
    const QByteArray format = args.at(2).endsWith(".ico") ? "ico" : "png";
    if (!image.save(args.at(2), format.constData())) {
        std::fprintf(stderr, "svgrender: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
