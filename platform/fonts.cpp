#include "platform/fonts.h"

#include <QFontDatabase>
#include <QSet>
#include <QStringList>

namespace {

// The first of the families this machine has. Qt asks fontconfig about every family it does not
// know, once for each font made, and a font of several families has Qt work out the fallback
// fonts of each writing system at once, where one family has that wait until a character is
// missing from it; either cost more than building the rest of the window. Where none is
// installed, the whole list goes to Qt, so that fontconfig's aliases still have their say.
QStringList installed(const QStringList &families)
{
    static const QSet<QString> known = [] {
        const QStringList all = QFontDatabase::families();
        return QSet<QString>(all.cbegin(), all.cend());
    }();
    for (const QString &family : families) {
        if (known.contains(family))
            return {family};
    }
    return families;
}

QFont makeFont(const QStringList &families, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(installed(families));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}

QFont pGothicFont(int pixelSize, bool bold)
{
    return makeFont({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                     QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")},
                    pixelSize, bold);
}

QFont gothicFont(int pixelSize)
{
    return makeFont({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"),
                     QStringLiteral("Noto Sans Mono CJK JP")},
                    pixelSize, false);
}

QFont uiGothicFont(int pixelSize)
{
    return makeFont({QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                     QStringLiteral("Noto Sans CJK JP")},
                    pixelSize, false);
}
