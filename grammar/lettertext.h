#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A line of a letter cut into the pieces the English checker reads. Offsets are UTF-16 positions
// in the line.
struct LetterToken {
    enum Kind { Word, Number, Punct, Protected };
    Kind kind = Word;
    int start = 0;
    int end = 0;
    QString text;
    QString lower;             // lower case, with the typographic apostrophe made plain
    bool spaceBefore = false;  // white space (or the line's start) before it
    bool abbreviation = false; // Mr., e.g., p.m.: the full stop belongs to the word
    bool capital() const { return !text.isEmpty() && text[0].isUpper(); }
    bool lowerInitial() const { return !text.isEmpty() && text[0].isLower(); }
};

// A sentence: tokens [first, last) of its line.
struct LetterSentence {
    int first = 0;
    int last = 0;
    bool prose = false; // written as running English, not an address, a date or a name
};

namespace LetterText {

// Words, numbers and punctuation. Placeholders ("[Surname]"), e-mail and web addresses, file
// and domain names become one protected token each; abbreviations keep their full stops;
// telephone numbers, postcodes, dates and times are numbers.
QList<LetterToken> tokenize(QStringView line);

// Sentences end at a full stop, question mark or exclamation mark, not after a title (Mr.) or an
// abbreviation inside a sentence (e.g.); "a.m.", "etc." and the company endings end one only when
// a capitalised word follows.
QList<LetterSentence> sentences(const QList<LetterToken> &tokens);

// A heading line such as "Tel: ...", "Re: ...", "Encl.: ...": a label, a colon, then a value.
bool isFieldLine(const QList<LetterToken> &tokens);

}
