/*
 * Splits a line into words, asks Hunspell dictionaries about them and shows the rejected ones as
 * underlines and context menu entries. The viewport's first paint queues loadDictionaries(), whose
 * result adopt() stores before it has the letter marked; until then accepts() lets words pass.
 * Marks and menu both scan the line anew through misspelledWords(), so no word positions are
 * stored that an edit could make stale. One mutex guards the dictionaries, which knownWord() opens
 * to other threads, while the ignored words and stored verdicts are read without it and so need
 * accepts() and ignore() to stay on one thread.
 */
#include "document/spelling.h"

#include "document/lettermenu.h"
#include "document/undostep.h"
#include "platform/cp932.h"
#include "platform/errorbox.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <mutex>

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isHyphen(QChar c)
{
    return c == u'-' || c == u'\u2010';
}

// Kana, kanji, Japanese punctuation and the full-width forms typed in Japanese input mode.
bool isJapanese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0x3400 && u <= 0x4DBF)
        || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Digits and Japanese letters count too, so that a word such as A4 stays whole and isCheckable()
// can turn it down, instead of a lone A being asked about.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || isApostrophe(c) || isHyphen(c);
}

bool isAddress(QStringView chunk)
{
    return chunk.contains(u'@') || chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive);
}

// Whether a word is one the checker should see at all.
bool isCheckable(QStringView word)
{
    int letters = 0;
    int lowerCase = 0;
    for (QChar c : word) {
        if (isJapanese(c) || c.isNumber() || c == u'.')
            return false;
        if (c.isLetter()) {
            ++letters;
            if (c.isLower())
                ++lowerCase;
        }
    }
    return letters > 0 && !(letters > 1 && lowerCase == 0);
}

// The dictionaries know the straight apostrophe and the hyphen-minus; a possessive is right when
// its word is.
bool acceptsWord(const QString &word, const std::function<bool(const QString &)> &accepts)
{
    // dog's is right because dog is; the size test keeps a bare 's from asking about an empty
    // word.
    if (accepts(word))
        return true;
    return word.endsWith(QStringLiteral("'s")) && word.size() > 2 && accepts(word.chopped(2));
}

void checkWord(const QString &line, int start, int end, const std::function<bool(const QString &)> &accepts,
               QList<WordRange> &misspelled)
{
    // A word quoted as 'dogs' shrinks to dogs; a run of hyphens shrinks to nothing, which
    // isCheckable() rejects for want of letters.
    while (start < end && (isApostrophe(line[start]) || isHyphen(line[start])))
        ++start;
    while (end > start && (isApostrophe(line[end - 1]) || isHyphen(line[end - 1])))
        --end;
    const QStringView word = QStringView(line).mid(start, end - start);
    if (!isCheckable(word))
        return;
    QString plain = word.toString();
    for (QChar &c : plain) {
        if (isApostrophe(c))
            c = u'\'';
        else if (isHyphen(c))
            c = u'-';
    }
    if (acceptsWord(plain, accepts))
        return;
    if (!plain.contains(u'-')) {
        misspelled.append({start, end - start});
        return;
    }
    // For well-knwon at start 10, well is accepted, partStart moves on to 5 and the range becomes
    // {15, 5}. The added 1 is the hyphen; a double hyphen gives an empty part, which is skipped
    // but still counted.
    int partStart = 0;
    for (const QString &part : plain.split(u'-')) {
        if (isCheckable(part) && !acceptsWord(part, accepts))
            misspelled.append({start + partStart, int(part.size())});
        partStart += int(part.size()) + 1;
    }
}

// The dictionaries are shared by the windows of a run and asked from the rules' thread as well.
std::mutex &dictionaryUse()
{
    static std::mutex use;
    return use;
}

QSet<QString> ownWords()
{
    QSet<QString> words;
    QFile file(QStringLiteral(":/data/spelling/words.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return words;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty() && !word.startsWith(u'#'))
            words.insert(word);
    }
    return words;
}

}

QList<WordRange> misspelledWords(const QString &line, const std::function<bool(const QString &)> &accepts)
{
    // Ranges come out in the line's order and do not overlap, which englishWordBefore() relies on
    // to stop early.
    QList<WordRange> misspelled;
    const int size = int(line.size());
    int chunkStart = 0;
    while (chunkStart < size) {
        while (chunkStart < size && line[chunkStart].isSpace())
            ++chunkStart;
        int chunkEnd = chunkStart;
        while (chunkEnd < size && !line[chunkEnd].isSpace())
            ++chunkEnd;
        if (!isAddress(QStringView(line).mid(chunkStart, chunkEnd - chunkStart))) {
            int at = chunkStart;
            while (at < chunkEnd) {
                if (!isWordCharacter(line[at])) {
                    ++at;
                    continue;
                }
                // A dot between letters keeps "e.g", "p.m" and domain names in one word, which is
                // then not checked.
                int end = at + 1;
                // In "p.m.," the first dot stands between two letters and is taken in, the second
                // is followed by a comma and ends the word, leaving p.m for isCheckable() to turn
                // down.
                while (end < chunkEnd
                       && (isWordCharacter(line[end])
                           || (line[end] == u'.' && end + 1 < chunkEnd && line[end - 1].isLetter()
                               && line[end + 1].isLetter())))
                    ++end;
                checkWord(line, at, end, accepts, misspelled);
                at = end;
            }
        }
        chunkStart = chunkEnd;
    }
    return misspelled;
}

LetterSpelling::LetterSpelling(QPlainTextEdit *letter)
    : QObject(letter), m_letter(letter), m_marks(LetterMarks::of(letter)), m_ownWords(ownWords())
{
    m_mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_mark.setUnderlineColor(Qt::red);
    m_marks->addProvider(LetterMarks::Layer::Spelling, this, this);
    LetterMenu::of(letter)->addEntries(LetterMenu::Place::Spelling, this, &LetterSpelling::addMenuEntries);
    letter->viewport()->installEventFilter(this);
    // The viewport's last events come once the letter is no editor any more.
    connect(letter, &QObject::destroyed, this, [this] { m_letter = nullptr; });

    // Reading the dictionaries takes more processor time than the whole start-up; it waits until
    // the letter has first been drawn, so that it does not hold the window back.
    m_folder = SpellDictionaries::folder();
}

// A letter with text is checked at once. The empty letter of the start-up needs no dictionary
// until it gets text, so it leaves the machine to the start-up until that is over.
void LetterSpelling::loadDictionaries()
{
    if (!m_letter)
        return;
    QTextDocument *letter = m_letter->document();
    auto *wait = new QTimer(this);
    wait->setSingleShot(true);
    // Either the delay or the first change of the text ends the wait. Cutting the connection keeps
    // further typing from starting the timer again before its deferred deletion, which would load
    // the dictionaries twice.
    connect(wait, &QTimer::timeout, this, [this, letter, wait] {
        disconnect(letter, nullptr, wait, nullptr);
        wait->deleteLater();
        auto *watcher = new QFutureWatcher<SpellDictionaries::Shared>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            adopt(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(SpellDictionaries::load(m_folder));
    });
    connect(letter, &QTextDocument::contentsChanged, wait, [wait] { wait->start(0); });
    // characterCount() counts one paragraph end per block, so an empty letter has 1 against 1
    // block and one holding Hi has 3 against 1.
    const bool hasText = letter->characterCount() > letter->blockCount();
    wait->start(hasText ? std::chrono::milliseconds(0) : StartUpSettles);
}

void LetterSpelling::adopt(const SpellDictionaries::Shared &dictionaries)
{
    // The dictionaries must be in place before remark(), because markLine() finds nothing while
    // isChecking() is false. loaded() is sent even when no dictionary was found; WordLookup waits
    // for it before its own reading.
    m_dictionaries = dictionaries;
    m_marks->remark();
    emit loaded();
}

bool LetterSpelling::accepts(const QString &word)
{
    // Ignored and own words are asked before the stored verdicts, so a word already stored as
    // wrong passes once it is ignored and the store needs no clearing.
    if (!isChecking() || m_ignored.contains(word) || m_ownWords.contains(word))
        return true;
    // A word ignored in lower case is also right at the start of a sentence.
    if (word.size() > 1 && word[0].isUpper()) {
        const QString lowered = word[0].toLower() + word.mid(1);
        if (m_ignored.contains(lowered) || m_ownWords.contains(lowered))
            return true;
    }
    const auto known = m_verdicts.constFind(word);
    if (known != m_verdicts.cend())
        return *known;
    const std::lock_guard<std::mutex> lock(dictionaryUse());
    const bool right = m_dictionaries->accepts(word);
    m_verdicts.insert(word, right);
    return right;
}

QStringList LetterSpelling::suggestions(const QString &word)
{
    QStringList offered;
    if (!isChecking())
        return offered;
    const std::lock_guard<std::mutex> lock(dictionaryUse());
    for (const QString &suggestion : m_dictionaries->suggestions(word)) {
        // A word the letter file cannot hold would make the letter impossible to save.
        if (suggestion != word && Cp932::encode(suggestion).unencodable < 0)
            offered << suggestion;
        // Only words that pass the filter count: with two of the first five dropped, the sixth and
        // seventh can still be offered.
        if (offered.size() == MostSuggestions)
            break;
    }
    return offered;
}

void LetterSpelling::ignore(const QString &word)
{
    // Menu text may hold the typographic signs, but accepts() is handed the plain form from
    // checkWord(), so the word is stored in that form.
    QString plain = word;
    plain.replace(u'\u2019', u'\'').replace(u'\u2010', u'-');
    m_ignored.insert(plain);
    m_marks->remark();
}

std::function<bool(const QString &)> LetterSpelling::knownWord() const
{
    if (!isChecking())
        return {};
    // Captures the dictionaries and not this, so the function leaves the unlocked verdicts alone
    // and does not know the ignored words. The empty function returned above throws if called, so
    // callers must test it first.
    return [dictionaries = m_dictionaries](const QString &word) {
        const std::lock_guard<std::mutex> lock(dictionaryUse());
        return dictionaries->accepts(word);
    };
}

void LetterSpelling::markLine(const QTextBlock &line, QList<QTextEdit::ExtraSelection> &marks)
{
    const auto accept = [this](const QString &word) { return accepts(word); };
    for (const WordRange &word : misspelledWords(line.text(), accept)) {
        QTextEdit::ExtraSelection mark{QTextCursor(line), m_mark};
        // Ranges count from the line's start, cursors from the document's: in a block at 120, the
        // range {4, 3} selects 124 to 127.
        mark.cursor.setPosition(line.position() + word.start);
        mark.cursor.setPosition(line.position() + word.start + word.length, QTextCursor::KeepAnchor);
        marks.append(mark);
    }
}

bool LetterSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_loadStarted && event->type() == QEvent::Paint && m_letter && watched == m_letter->viewport()) {
        m_loadStarted = true;
        QMetaObject::invokeMethod(this, &LetterSpelling::loadDictionaries, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

QTextCursor LetterSpelling::misspeltWordAt(const QTextCursor &at)
{
    const QTextBlock block = at.block();
    const int offset = at.positionInBlock();
    const auto accept = [this](const QString &word) { return accepts(word); };
    for (const WordRange &word : misspelledWords(block.text(), accept)) {
        // Both ends count, so with the range {4, 3} a caret at 7, just behind the word, still
        // finds it.
        if (offset >= word.start && offset <= word.start + word.length) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + word.start);
            cursor.setPosition(block.position() + word.start + word.length, QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    return QTextCursor();
}

void LetterSpelling::addMenuEntries(QMenu *menu, QAction *before, const QTextCursor &at)
{
    const QTextCursor word = isChecking() ? misspeltWordAt(at) : QTextCursor();
    if (!word.hasSelection())
        return;
    const QString text = word.selectedText();
    for (const QString &suggestion : suggestions(text)) {
        auto *replace = new QAction(QString(suggestion).replace(u'&', QStringLiteral("&&")), menu);
        connect(replace, &QAction::triggered, this, [this, word, suggestion] {
            showingErrors(m_letter->window(), [&] { replaceAsOwnUndoStep(m_letter, word, suggestion); });
        });
        menu->insertAction(before, replace);
    }
    auto *ignore = new QAction(QStringLiteral("この単語を無視"), menu);
    // this-> is needed, since the local action hides the method of the same name.
    connect(ignore, &QAction::triggered, this,
            [this, text] { showingErrors(m_letter->window(), [&] { this->ignore(text); }); });
    menu->insertAction(before, ignore);
    menu->insertSeparator(before);
}
