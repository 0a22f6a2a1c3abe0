#include "app/form1.h"
#include "help/about.h"
#include "platform/appdirs.h"
#include "platform/shell.h"

#include <QUrl>

namespace {

QUrl supportPage()
{
    return QUrl(HomePageAddress + QStringLiteral("support.htm"));
}

}

// The manual is opened by its full path among the program's own data, never by a bare name
// against whatever folder the program happens to run in.
void TForm1::HelpRefClickClick(QObject *)
{
    openWithSystem(QUrl::fromLocalFile(AppDirs::manualDir() + QStringLiteral("/crvn_manual.htm")), this);
}

void TForm1::GetTemplate(QObject *)
{
    openWithSystem(supportPage(), this);
}

void TForm1::GetDictionary(QObject *)
{
    openWithSystem(supportPage(), this);
}

void TForm1::AboutBtnClick(QObject *)
{
    AboutBox->exec();
}
