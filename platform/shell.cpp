#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

SystemOpener &opener()
{
    static SystemOpener current;
    return current;
}

}

void openWithSystem(const QUrl &url)
{
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void setSystemOpener(SystemOpener replacement)
{
    opener() = std::move(replacement);
}
