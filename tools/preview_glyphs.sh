#!/bin/sh
# Renders the toolbar glyphs and the program icon with Qt's own SVG renderer
# into one contact sheet, so they can be judged the way the program shows them.
# Usage: tools/preview_glyphs.sh [output.png]   (default /tmp/glyphs_sheet.png)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/glyphs_sheet.png}
work=/tmp/corvana_glyph_preview
mkdir -p "$work"

cat > "$work/preview.cpp.new" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QFileInfo>
#include <cstdio>

// Each glyph row: name, the glyph at 1x, 2x and 4x, then the 1x bitmap
// blown up with square pixels so stray half-pixel edges show. The icon gets
// a taller row with the sizes a desktop asks for.
static QImage render(QSvgRenderer &r, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    r.render(&p);
    return img;
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: preview out.png file.svg...\n");
        return 2;
    }
    const int rowH = 136, iconH = 270, stripH = 160;
    const int cols[] = {8, 130, 160, 210, 290};
    const QColor toolbar(0xf0, 0xf0, 0xf0);
    QStringList glyphs, icons;
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        (path.contains("/icons/") ? icons : glyphs) << path;
    }
    const int height = 36 + rowH * glyphs.size() + stripH + iconH * icons.size();
    QImage sheet(640, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setFont(QFont("DejaVu Sans", 9));
    p.drawText(cols[1], 20, "1x");
    p.drawText(cols[2], 20, "2x");
    p.drawText(cols[3], 20, "4x");
    p.drawText(cols[4], 20, "1x zoomed 8x");
    int failures = 0;
    QList<QImage> strip1, strip2;
    int y = 36;
    for (const QString &path : glyphs) {
        QSvgRenderer r(path);
        p.fillRect(0, y, sheet.width(), rowH - 4, strip1.size() % 2 ? QColor(0xfa, 0xfa, 0xfa) : toolbar);
        p.drawText(cols[0], y + 20, QFileInfo(path).fileName());
        if (!r.isValid()) {
            p.drawText(cols[0], y + 40, "INVALID");
            ++failures;
        }
        const QImage one = render(r, 16), two = render(r, 32);
        p.drawImage(cols[1], y + 8, one);
        p.drawImage(cols[2], y + 8, two);
        p.drawImage(cols[3], y + 8, render(r, 64));
        p.drawImage(QRect(cols[4], y + 2, 128, 128), one);
        strip1 << one;
        strip2 << two;
        y += rowH;
    }
    // Toolbar-like strips on a light and a dark ground: neighbours side by side.
    p.fillRect(0, y, sheet.width(), 80, toolbar);
    p.fillRect(0, y + 80, sheet.width(), 80, QColor(0x30, 0x30, 0x30));
    for (int i = 0; i < strip1.size(); ++i) {
        for (int dark = 0; dark < 2; ++dark) {
            p.drawImage(8 + i * 25, y + 8 + dark * 80, strip1[i]);
            p.drawImage(8 + i * 38, y + 36 + dark * 80, strip2[i]);
        }
    }
    y += stripH;
    for (const QString &path : icons) {
        QSvgRenderer r(path);
        p.fillRect(0, y, sheet.width(), iconH, toolbar);
        p.drawText(cols[0], y + 20, QFileInfo(path).fileName());
        if (!r.isValid()) {
            p.drawText(cols[0], y + 40, "INVALID");
            ++failures;
        }
        int x = 8;
        for (int size : {16, 24, 32, 48, 128, 256}) {
            p.drawImage(x, y + iconH - 8 - size, render(r, size));
            x += size + 12;
        }
        y += iconH;
    }
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1])))
        return 1;
    return failures ? 1 : 0;
}
CPP

# Rebuild only when the program text changed.
if ! cmp -s "$work/preview.cpp.new" "$work/preview.cpp" || [ ! -x "$work/preview" ]; then
    mv "$work/preview.cpp.new" "$work/preview.cpp"
    rm -f "$work/preview"
    # shellcheck disable=SC2046
    g++ -std=c++17 -O1 -o "$work/preview" "$work/preview.cpp" \
        $(pkg-config --cflags --libs Qt6Svg Qt6Gui) -fPIC
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="$work/runtime"
    [ -d "$XDG_RUNTIME_DIR" ] || mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
QT_QPA_PLATFORM=offscreen "$work/preview" "$out" \
    "$root"/data/glyphs/glyph*.svg "$root/data/icons/corvana.svg"
echo "$out"
