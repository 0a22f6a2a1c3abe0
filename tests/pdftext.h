/*
 * Runs the poppler tools as child processes and turns their output into values a test can check.
 * readPdfText() collects the words in the order pdftotext gives them, and rows() groups them by
 * baseline anew at each call. Failure travels as text: runPoppler() fills an error string, which
 * readPdfText() returns with ok left false, while pdfInfoField() drops it and gives an empty
 * field.
 */
#pragma once

// Reads a PDF back through poppler's pdftotext and pdfinfo (package poppler-utils): its pages,
// and the rows of text on each with their boxes, in points from the page's top-left corner.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>
#include <cmath>

struct PdfWord {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// The words of one baseline, left to right.
struct PdfRow {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;  // the words joined by one space
    QList<PdfWord> words;
};

struct PdfText {
    bool ok = false;
    QString error;
    int pages = 0;
    double pageWidth = 0, pageHeight = 0;
    QList<PdfWord> words;

    QList<PdfRow> rows() const
    {
        QList<PdfWord> sorted = words;
        std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord &a, const PdfWord &b) {
            if (a.page != b.page)
                return a.page < b.page;
            if (std::abs(a.yMax - b.yMax) > 0.5)
                return a.yMax < b.yMax;
            return a.xMin < b.xMin;
        });
        QList<PdfRow> result;
        for (const PdfWord &word : sorted) {
            // A word joins the last row while their bottom edges differ by at most half a point:
            // 700 and 700.25 share a row, 701 opens the next. The page test keeps equal heights on
            // neighbouring pages apart.
            if (result.isEmpty() || result.last().page != word.page || std::abs(result.last().yMax - word.yMax) > 0.5) {
                result.append(PdfRow{word.page, word.xMin, word.yMin, word.xMax, word.yMax, word.text, {word}});
                continue;
            }
            PdfRow &row = result.last();
            row.xMin = std::min(row.xMin, word.xMin);
            row.yMin = std::min(row.yMin, word.yMin);
            row.xMax = std::max(row.xMax, word.xMax);
            row.yMax = std::max(row.yMax, word.yMax);
            row.text += QLatin1Char(' ') + word.text;
            row.words.append(word);
        }
        return result;
    }

    // Sorts the whole document's words again at each call. A page without words, or past the last,
    // gives an empty list.
    QList<PdfRow> rowsOnPage(int page) const
    {
        QList<PdfRow> result;
        for (const PdfRow &row : rows()) {
            if (row.page == page)
                result.append(row);
        }
        return result;
    }
};

// Writes to error only on failure, so the caller passes in an empty string and can take a still
// empty one for success.
inline QByteArray runPoppler(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(program, arguments);
    // The wait comes first because exit status and code mean something only once the process has
    // ended. It also returns false when the program could not be started.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + process.errorString() + QLatin1Char(' ')
            + QString::fromLocal8Bit(process.readAllStandardError());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

inline PdfText readPdfText(const QString &path)
{
    PdfText result;
    const QByteArray xhtml = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")},
                                        &result.error);
    if (!result.error.isEmpty())
        return result;
    QXmlStreamReader reader(xhtml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        auto number = [&attributes](const char *name) { return attributes.value(QLatin1String(name)).toDouble(); };
        if (reader.name() == QLatin1String("page")) {
            // Elements arrive in document order, so the running count is the page number of the
            // words that follow. The size is overwritten each time and ends as the last page's.
            ++result.pages;
            result.pageWidth = number("width");
            result.pageHeight = number("height");
        } else if (reader.name() == QLatin1String("word")) {
            PdfWord word{result.pages, number("xMin"), number("yMin"), number("xMax"), number("yMax"), QString()};
            word.text = reader.readElementText();
            // The surface's own font joins "fi", "fl" and the like into one glyph.
            for (const auto &[ligature, letters] : {std::pair{u'\uFB00', "ff"}, {u'\uFB01', "fi"}, {u'\uFB02', "fl"},
                                                  {u'\uFB03', "ffi"}, {u'\uFB04', "ffl"}})
                word.text.replace(QChar(ligature), QLatin1String(letters));
            result.words.append(word);
        }
    }
    // The loop also ends at malformed XML, so only this check tells that from a complete read. The
    // words gathered so far stay in the result.
    if (reader.hasError()) {
        result.error = QStringLiteral("pdftotext output unreadable: ") + reader.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

// A field of pdfinfo's report, such as "Title" or "Pages"; empty if it has none.
inline QString pdfInfoField(const QString &path, const QString &field)
{
    QString error;
    const QString report = QString::fromUtf8(runPoppler(QStringLiteral("pdfinfo"), {path}, &error));
    // Escaping makes special characters in the field name stand for themselves, and the multiline
    // option lets ^ match at each line's start: "Pages: 3" gives "3".
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(report);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}
