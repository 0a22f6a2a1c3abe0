/*
 * Makes these clicks do nothing; cannot be linked together with phrases.cpp or templates.cpp.
 */
#include "app/form1.h"

void TForm1::ButtonTempLoadClick(QObject *) {}
void TForm1::ButtonLoadDicClick(QObject *) {}
void TForm1::ShowDetailClick(QObject *) {}
void TForm1::AddtoMemoClick(QObject *) {}
