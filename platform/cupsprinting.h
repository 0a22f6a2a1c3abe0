#pragma once

class QPrintDialog;
class QPrinter;
class QString;

// What Qt's print dialog and print engine do on their own with CUPS, where the letter always
// prints whole. Both reach into Qt's internals (widget names, an engine key); they were checked
// against Qt 6.4.2, the version Debian 12 ships, and do nothing where those internals are absent.
namespace PrintServiceOptions {

// With CUPS, Qt's print dialog offers a page range and an odd/even page set whatever its options
// say, and a reversed page order besides: hidden each time the dialog is shown.
void hidePageChoices(QPrintDialog &dialog);

// Qt's print dialog lists its file printer last, with a box for the file's name. The box is
// hidden and kept out of Qt's checks (which would ask about replacing a file nobody named yet);
// the program asks for the name itself. Called once, when the dialog is made.
//
// A second file printer follows Qt's: Qt, which knows only one and takes the last entry for it,
// is told of a choice of either as a choice of its own, so that both write PDF.
void keepFileNameAside(QPrintDialog &dialog);
// Gives the file printer, the last entry of Qt's printer list, the program's name for it, and
// adds the second file printer after it. Called at each showing: Qt adds its entry then.
void nameFilePrinters(QPrintDialog &dialog, const QString &name, const QString &second);
// Chooses the first or the second file printer in the list, as the user would.
void chooseFilePrinter(QPrintDialog &dialog, bool second);
// Whether the second file printer is chosen.
bool secondFilePrinterChosen(const QPrintDialog &dialog);
// Takes the second file printer out of the list before Qt reads the choice, which it reads by
// place, with Qt's file printer chosen in its stead where it was chosen; and puts it back as it
// was, for a dialog that stays open.
void withdrawSecondFilePrinter(QPrintDialog &dialog);
void restoreSecondFilePrinter(QPrintDialog &dialog, const QString &second, bool chosen);

// Copies the print service's own job options (those of the dialog's Properties: job options,
// pages per sheet, ...), less any page range or page set.
void copyWithoutPageChoices(const QPrinter &from, QPrinter &to);

}
