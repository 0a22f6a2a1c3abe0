#include "platform/fonts.h"

#include <QStringList>

namespace {

QFont makeFont(const QStringList &families, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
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
