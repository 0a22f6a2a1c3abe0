#pragma once

#include <QFont>
#include <QString>

class PrinterSelection;

// Prints the letter laid out for sending on the selection's current printer, the PDF printer
// for sending: on the paper and in the orientation of printer setup, with a letter's margins
// and no header; the letter's lines (`letter`, lines parted by "\n") wrapped at the page's
// text width in the letter font, blank lines kept, the closing and signature kept with the
// lines before them, the page number at the foot of every page after the first. The PDF's
// title comes from the letter's subject line or the document's name.
void printLetterForSending(PrinterSelection &selection, const QString &letter, const QString &documentName);

// Liberation Serif at 11 points, with a Japanese font for what it lacks.
QFont sendingFont();
