#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// Text pasted from e-mail and web pages carries characters that code page 932 cannot hold. Save
// names them and offers their nearest forms, much as Windows' own conversion would write them.
namespace NearestForms {

// The characters whose nearest form is not simply their letter without its accents, with that
// form; an empty form drops the character.
const QList<std::pair<char32_t, QString>> &table();

// What a letter file holds in place of a character that it cannot hold: the table's form; else
// the letter without its accents (é → e); a lone accent is dropped; anything else is "?".
QString nearestForm(char32_t character);

struct Unsavable {
    char32_t character = 0;
    qsizetype line = 0; // where the letter first uses it, from 1
};
struct Found {
    QList<Unsavable> first; // in order of first use, at most `limit`
    qsizetype distinct = 0; // how many different ones the letter has
};
// The characters of the editor's text ("\n" line breaks) that a letter file cannot hold.
Found unsavable(QStringView text, qsizetype limit);

struct Replacement {
    qsizetype at = 0;
    qsizetype length = 0; // code units of the text, a run of neighbouring characters
    QString by;
};
// Where the text needs its nearest forms, in order, each run at most once.
QList<Replacement> replacements(QStringView text);

}
