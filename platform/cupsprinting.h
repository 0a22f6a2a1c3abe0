#pragma once

class QPrintDialog;
class QPrinter;

// What Qt's print dialog and print engine do on their own with CUPS, where the letter always
// prints whole. Both reach into Qt's internals (widget names, an engine key); they were checked
// against Qt 6.4.2, the version Debian 12 ships, and do nothing where those internals are absent.
namespace PrintServiceOptions {

// With CUPS, Qt's print dialog offers a page range and an odd/even page set whatever its options
// say, and a reversed page order besides: hidden each time the dialog is shown.
void hidePageChoices(QPrintDialog &dialog);

// Copies the print service's own job options (those of the dialog's Properties: job options,
// pages per sheet, ...), less any page range or page set.
void copyWithoutPageChoices(const QPrinter &from, QPrinter &to);

}
