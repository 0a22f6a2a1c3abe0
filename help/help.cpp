#include "app/form1.h"
#include "help/about.h"

void TForm1::HelpRefClickClick(QObject *) {}
void TForm1::GetTemplate(QObject *) {}
void TForm1::GetDictionary(QObject *) {}
void TForm1::AboutBtnClick(QObject *) { AboutBox->exec(); }
