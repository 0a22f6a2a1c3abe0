#pragma once

#include "platform/morphology.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The program's own bilingual lines, the templates' (*.etemp) and the phrase dictionaries'
// (*.edic) under the given folders, read once and searched from Japanese: each line's Japanese
// kept with the dictionary forms of its words where the segmentation is installed.
class PhraseBook
{
public:
    struct Line {
        QString english;
        QString japanese;
        QStringList keys;  // the dictionary forms of the Japanese's words
        QStringList readings;
    };

    static PhraseBook read(const QStringList &folders, const Morphology *morphology);

    // The lines whose Japanese holds the word, by its dictionary form (or reading, for the same
    // word written with other kana: 見積 and 見積り), or, without the segmentation, as written.
    // Each key a dictionary form and its reading (the reading may be empty); in the book's order.
    QList<const Line *> linesHolding(const QList<std::pair<QString, QString>> &keys, int most) const;

    qsizetype size() const { return m_lines.size(); }

private:
    QList<Line> m_lines;
    bool m_segmented = false;
};
