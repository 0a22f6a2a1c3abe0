// Renders SVG pictures as one PNG: each source a square of SIZE pixels, side by side in the order
// given. One source makes a program icon of one size; several make an image list, the toolbar's
// glyphs in one picture.
//
// Usage: rendericon OUTPUT.png SIZE SOURCE.svg [SOURCE.svg ...]

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A build machine need not have a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool sizeOk = false;
    const int size = args.size() >= 4 ? args.at(2).toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0) {
        std::fprintf(stderr, "usage: rendericon OUTPUT.png SIZE SOURCE.svg [SOURCE.svg ...]\n");
        return 2;
    }

    const QStringList sources = args.mid(3);
    QImage image(size * int(sources.size()), size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QSvgRenderer svg(sources.at(i));
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: not a readable SVG picture\n", qPrintable(sources.at(i)));
            return 1;
        }
        svg.render(&painter, QRectF(size * i, 0, size, size));
    }
    painter.end();

    const QString output = args.at(1);
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!image.save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(output));
        return 1;
    }
    return 0;
}
