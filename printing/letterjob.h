#pragma once

#include <QString>

class PrinterSelection;
class QPlainTextEdit;

// Prints the letter held by the editor on the selection's current printer, in one job named
// "Corvana - " followed by the document name: the document name alone as a header on page 1,
// then the editor's lines in the editor's font, each read just before it is drawn. Raises
// "Printer selected is not valid" when the print surface cannot be made.
void printLetter(PrinterSelection &selection, const QPlainTextEdit &editor, const QString &documentName);
