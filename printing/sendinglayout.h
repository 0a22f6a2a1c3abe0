#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QStringList>

// The letter laid out for sending as a PDF: on the paper of printer setup, with a letter's
// margins, wrapped at the page's own width. What needs no printer is here: the margins, the
// title, where the closing is, and which row of text goes on which page.
namespace SendingLayout {

// 25 mm all round; one inch on the American papers, whose letters are set that way.
QMarginsF marginsMm(const QPageSize &paper);

// The PDF's title: the text of the letter's "Subject:" (or "Re:") line, else the file's name
// without its folder and extension; empty for a letter with neither.
QString titleOf(const QStringList &lines, const QString &documentName);

// The line of the closing ("Sincerely,", "Best regards,", ...) that the signature follows, from
// 0; -1 when the letter has none near its end.
int closingLine(const QStringList &lines);

struct Placement {
    int page = 1;  // from 1; 0 for a blank row dropped from the top of a page
    int row = 0;   // from 0, from the top of the text area
};

// Where each row of text goes, `rowsPerPage` (at least 1) to a page, given which rows are blank.
// The rows from `keepFrom` to the end (the closing, the signature and the lines before them)
// start a new page rather than be split, where they fit on one; a later page does not start with
// a blank row.
QList<Placement> paginate(const QList<bool> &blank, int keepFrom, int rowsPerPage);

// The first row of what is kept together: the row of the closing, less the two rows of text
// before it (blank rows between them go with them); the last row of text when there is no
// closing. `closingRow` is -1 for none; -1 is answered for a letter with no text at all.
int keepFrom(const QList<bool> &blank, int closingRow);

}
