/*
 * Decides how a letter is laid out for sending, working on text lines and blank-row flags without
 * touching a printer. closingLine() looks for the line where the closing starts, keepFrom() steps
 * back from its row to the text that must stay with it, and paginate() turns that into a page and
 * row for each row. The first works in lines and the other two in rows, so the caller converts
 * between them. Margins and the document title are worked out independently of these steps.
 */
#include "printing/sendinglayout.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace SendingLayout {

// Papers measured in inches get exactly one inch, 25.4 mm, and others 25 mm. All four sides are
// equal, so orientation makes no difference.
QMarginsF marginsMm(const QPageSize &paper)
{
    switch (paper.id()) {
    case QPageSize::Letter:
    case QPageSize::Legal:
    case QPageSize::Executive:
    case QPageSize::Ledger:
    case QPageSize::Tabloid:
        return QMarginsF(25.4, 25.4, 25.4, 25.4);
    default:
        return QMarginsF(25, 25, 25, 25);
    }
}

// The first line with a non-empty subject wins, wherever it stands in the letter. "Subject: Re:
// Order 12" gives "Re: Order 12", while a bare "Subject:" is passed over.
QString titleOf(const QStringList &lines, const QString &documentName)
{
    // The colon, plain or full-width, is required, so a sentence starting with "Regarding" does
    // not match. The lazy group leaves trailing spaces out of the title.
    static const QRegularExpression subject(QStringLiteral("^\\s*(?:subject|subj|re)\\s*[:：]\\s*(.*?)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression japaneseSubject(QStringLiteral("^\\s*件名\\s*[:：]\\s*(.*?)\\s*$"));
    for (const QString &line : lines) {
        for (const QRegularExpression *pattern : {&subject, &japaneseSubject}) {
            const QRegularExpressionMatch match = pattern->match(line);
            if (match.hasMatch() && !match.captured(1).isEmpty())
                return match.captured(1);
        }
    }
    // Drops only the last extension: "notes.v2.txt" gives "notes.v2". A letter without a name gets
    // an empty title.
    return documentName.isEmpty() ? QString() : QFileInfo(documentName).completeBaseName();
}

namespace {

// Brings a line to the form used in the list of closings: "  Best   Regards,!" becomes "best
// regards". Entries added to that list must be lower case, single-spaced and without final
// punctuation.
QString normalised(const QString &line)
{
    QString text = line.simplified().toLower();
    while (!text.isEmpty() && (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('.'))
                               || text.endsWith(QLatin1Char('!')) || text.endsWith(QChar(0x3001))))
        text.chop(1);
    return text;
}

bool isKnownClosing(const QString &line)
{
    static const QStringList closings = {
        QStringLiteral("sincerely"), QStringLiteral("yours sincerely"), QStringLiteral("sincerely yours"),
        QStringLiteral("yours faithfully"), QStringLiteral("faithfully yours"), QStringLiteral("yours truly"),
        QStringLiteral("very truly yours"), QStringLiteral("respectfully"), QStringLiteral("respectfully yours"),
        QStringLiteral("yours respectfully"), QStringLiteral("regards"), QStringLiteral("best regards"),
        QStringLiteral("kind regards"), QStringLiteral("kindest regards"), QStringLiteral("warm regards"),
        QStringLiteral("warmest regards"), QStringLiteral("with kind regards"), QStringLiteral("with best regards"),
        QStringLiteral("best wishes"), QStringLiteral("with best wishes"), QStringLiteral("all the best"),
        QStringLiteral("best"), QStringLiteral("cheers"), QStringLiteral("love"), QStringLiteral("with love"),
        QStringLiteral("lots of love"), QStringLiteral("cordially"), QStringLiteral("yours cordially"),
        QStringLiteral("gratefully"), QStringLiteral("with gratitude"), QStringLiteral("with thanks"),
        QStringLiteral("many thanks"), QStringLiteral("thank you"), QStringLiteral("thanks"),
        QStringLiteral("warmly"), QStringLiteral("yours"), QStringLiteral("take care"),
        QStringLiteral("with sympathy"), QStringLiteral("with deepest sympathy"),
        QStringLiteral("with heartfelt sympathy"), QStringLiteral("with love and sympathy"),
        QStringLiteral("敬具"), QStringLiteral("かしこ"), QStringLiteral("草々"), QStringLiteral("敬白"),
    };
    // The whole line has to match, so "Thanks for the parcel" is not taken for a closing.
    return closings.contains(normalised(line));
}

// A short line ending in a comma, as a closing no list can foresee ("Yours ever,").
bool looksLikeClosing(const QString &line)
{
    const QString text = line.simplified();
    // Fewer than four spaces means at most four words, which holds because simplified() has left
    // single spaces between them. The "Dear" test keeps a greeting from passing.
    return text.endsWith(QLatin1Char(',')) && text.count(QLatin1Char(' ')) < 4
        && !text.startsWith(QLatin1String("Dear "), Qt::CaseInsensitive);
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

}

int closingLine(const QStringList &lines)
{
    // The closing and the signature block under it (name, title, company, address) end a letter;
    // a postscript may follow them.
    constexpr int Nearest = 10;
    // The first line with text is never a candidate, so a letter consisting only of "Thanks," has
    // no closing.
    int first = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!isBlank(lines.at(i))) {
            first = i;
            break;
        }
    }
    // Indexes of the last ten lines with text, lowest line first, so both searches below prefer
    // the match nearest the end.
    QList<int> last;
    for (int i = int(lines.size()) - 1; i > first && last.size() < Nearest; --i) {
        if (!isBlank(lines.at(i)))
            last.append(i);
    }
    // Known closings are tried on all candidates before the looser test. Otherwise an address line
    // such as "12 High Street," under "Sincerely," would be taken instead.
    for (int i : last) {
        if (isKnownClosing(lines.at(i)))
            return i;
    }
    for (int i : last) {
        if (looksLikeClosing(lines.at(i)))
            return i;
    }
    return -1;
}

int keepFrom(const QList<bool> &blank, int closingRow)
{
    int from = closingRow;
    // Without a closing, the last row with text takes its place, so that a page does not end up
    // with a lone final row. If every row is blank there is nothing to keep.
    if (from < 0) {
        for (int i = int(blank.size()) - 1; i >= 0 && from < 0; --i) {
            if (!blank.at(i))
                from = i;
        }
        if (from < 0)
            return -1;
    }
    // Moves up over two rows with text, skipping blanks. With text in rows 0 and 1, a blank row 2
    // and the closing in row 3, the start goes from 3 to 1 to 0.
    for (int before = 0; before < 2; ++before) {
        int i = from - 1;
        while (i >= 0 && blank.at(i))
            --i;
        if (i < 0)
            break;
        from = i;
    }
    return from;
}

QList<Placement> paginate(const QList<bool> &blank, int keepFrom, int rowsPerPage)
{
    rowsPerPage = qMax(rowsPerPage, 1);
    QList<Placement> placed;
    placed.reserve(blank.size());
    int page = 1;
    int row = 0;
    const int rows = int(blank.size());
    // Blank rows after the last text are left out, so they cannot open a page of their own.
    int end = rows;
    while (end > 0 && blank.at(end - 1))
        --end;
    for (int i = 0; i < rows; ++i) {
        if (i >= end) {
            // Page 0 marks a row that is not printed. It still gets an entry, because the caller
            // looks placements up by row index.
            placed.append(Placement{0, 0});
            continue;
        }
        const bool fits = row < rowsPerPage;
        // What is kept together goes to the next page whole, where it fits on one.
        const bool keep = i == keepFrom && row > 0 && end - i > rowsPerPage - row && end - i <= rowsPerPage;
        // With 5 rows to a page, 7 rows of text and keepFrom 4, row 4 would fit on page 1 but the
        // three rows from it would not, so they become rows 0 to 2 of page 2. A block longer than
        // a page is broken like other text.
        if (!fits || keep) {
            ++page;
            row = 0;
        }
        // Blank rows at the top of a later page are dropped and row stays 0, so a run of them
        // disappears and text starts at the top. Page 1 keeps its leading blanks.
        if (row == 0 && page > 1 && blank.at(i)) {
            placed.append(Placement{0, 0});
            continue;
        }
        placed.append(Placement{page, row});
        ++row;
    }
    return placed;
}

}
