#pragma once

#include <QByteArray>

#include <array>

class QString;
class QTextCursor;

// One dictionary entry, as the file holds it (code page 932): the heading listed, the phrase
// shown and inserted.
struct Phraserecord {
    QByteArray Heading;
    QByteArray Phrase;
};

constexpr int PhraseEntries = 50;

// The dictionary read last; each load overwrites all of it.
extern std::array<Phraserecord, PhraseEntries> Phrases;
