#include "app/form1.h"

void TForm1::FilePrintClick(QObject *) {}
void TForm1::FilePrintSetupClick(QObject *) {}
