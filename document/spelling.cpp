#include "document/spelling.h"

#include "document/undostep.h"
#include "platform/cp932.h"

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
    if (accepts(word))
        return true;
    return word.endsWith(QStringLiteral("'s")) && word.size() > 2 && accepts(word.chopped(2));
}

void checkWord(const QString &line, int start, int end, const std::function<bool(const QString &)> &accepts,
               QList<WordRange> &misspelled)
{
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
    int partStart = 0;
    for (const QString &part : plain.split(u'-')) {
        if (isCheckable(part) && !acceptsWord(part, accepts))
            misspelled.append({start + partStart, int(part.size())});
        partStart += int(part.size()) + 1;
    }
}

// A view of the letter must leave its modified flag as it found it, also while a long letter
// comes in with undo switched off, when the editor counts any change as a modification.
class ModifiedFlagKept
{
public:
    explicit ModifiedFlagKept(QTextDocument *document)
        : m_document(document), m_modified(document->isModified())
    {
    }
    ~ModifiedFlagKept()
    {
        if (m_document->isModified() != m_modified)
            m_document->setModified(m_modified);
    }

private:
    QTextDocument *m_document;
    bool m_modified;
};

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
    : QSyntaxHighlighter(static_cast<QObject *>(letter)), m_letter(letter), m_ownWords(ownWords())
{
    m_mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_mark.setUnderlineColor(Qt::red);

    QTextDocument *document = letter->document();
    setDocument(document);
    // QSyntaxHighlighter would check every changed line at once, the whole letter when one is
    // opened; the lines are checked here instead, when they are shown. Highlighting the document
    // now, while it is one empty line, settles the full pass the highlighter has queued for itself.
    disconnect(document, &QTextDocument::contentsChange, this, nullptr);
    rehighlight();
    connect(document, &QTextDocument::contentsChange, this, &LetterSpelling::textChanged);
    letter->viewport()->installEventFilter(this);

    letter->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(letter, &QWidget::customContextMenuRequested, this, &LetterSpelling::showContextMenu);

    // Reading the dictionaries takes more processor time than the whole start-up; it waits until
    // the letter has first been drawn, so that it does not hold the window back.
    m_folder = SpellDictionaries::folder();
}

// A letter with text is checked at once. The empty letter of the start-up needs no dictionary
// until it gets text, so it leaves the machine to the start-up until that is over.
void LetterSpelling::loadDictionaries()
{
    QTextDocument *letter = m_letter->document();
    auto *wait = new QTimer(this);
    wait->setSingleShot(true);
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
    const bool hasText = letter->characterCount() > letter->blockCount();
    wait->start(hasText ? std::chrono::milliseconds(0) : StartUpSettles);
}

void LetterSpelling::adopt(const SpellDictionaries::Shared &dictionaries)
{
    m_dictionaries = dictionaries;
    recheckAll();
    emit loaded();
}

bool LetterSpelling::accepts(const QString &word)
{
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
    const bool right = m_dictionaries->accepts(word);
    m_verdicts.insert(word, right);
    return right;
}

QStringList LetterSpelling::suggestions(const QString &word)
{
    QStringList offered;
    if (!isChecking())
        return offered;
    for (const QString &suggestion : m_dictionaries->suggestions(word)) {
        // A word the letter file cannot hold would make the letter impossible to save.
        if (suggestion != word && Cp932::encode(suggestion).unencodable < 0)
            offered << suggestion;
        if (offered.size() == MostSuggestions)
            break;
    }
    return offered;
}

void LetterSpelling::ignore(const QString &word)
{
    QString plain = word;
    plain.replace(u'\u2019', u'\'').replace(u'\u2010', u'-');
    m_ignored.insert(plain);
    recheckAll();
}

void LetterSpelling::recheckAll()
{
    ++m_generation;
    m_letter->viewport()->update();
}

void LetterSpelling::highlightBlock(const QString &text)
{
    if (!isChecking() || text.size() > LongestCheckedLine)
        return;
    const auto accept = [this](const QString &word) { return accepts(word); };
    for (const WordRange &word : misspelledWords(text, accept))
        setFormat(word.start, word.length, m_mark);
}

// The block state is set after the highlighter is done with the line: a state that changed while
// highlighting would make it go on to the next line, and so through the whole letter.
void LetterSpelling::check(QTextBlock block)
{
    // Qt lays a line out in one go to check it, and again for any change of its marks: most of a
    // second for a line of a megabyte. A line that long is no letter's text, and is left alone
    // once the marks it had are gone.
    if (block.length() > LongestCheckedLine && block.layout()->formats().isEmpty()) {
        block.setUserState(m_generation);
        return;
    }
    m_checking = true;
    rehighlightBlock(block);
    m_checking = false;
    block.setUserState(m_generation);
}

void LetterSpelling::textChanged(int from, int, int added)
{
    if (m_checking)
        return;
    QTextDocument *document = this->document();
    QTextBlock block = document->findBlock(from);
    if (!block.isValid())
        return;
    const QTextBlock last = document->findBlock(from + added);
    const int count = (last.isValid() ? last.blockNumber() : document->blockCount() - 1) - block.blockNumber() + 1;
    int number = block.blockNumber();
    for (int i = 0; i < count && block.isValid(); ++i, ++number, block = block.next()) {
        // The shown lines are checked with the change, so a mark never sits on the wrong letters
        // for a moment; the rest waits until it is shown.
        if (isChecking() && number >= m_shownFirst && number <= m_shownLast)
            check(block);
        else
            block.setUserState(-1);
    }
}

bool LetterSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_letter->viewport()) {
        if (!m_loadStarted) {
            m_loadStarted = true;
            QMetaObject::invokeMethod(this, &LetterSpelling::loadDictionaries, Qt::QueuedConnection);
        }
        checkShownLines();
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

void LetterSpelling::checkShownLines()
{
    QTextBlock block = m_letter->cursorForPosition(QPoint(0, 0)).block();
    m_shownFirst = block.blockNumber();
    m_shownLast = m_letter->cursorForPosition(QPoint(0, m_letter->viewport()->height())).blockNumber();
    if (!isChecking())
        return;
    const ModifiedFlagKept modified(document());
    for (int number = m_shownFirst; number <= m_shownLast && block.isValid(); ++number, block = block.next()) {
        if (block.userState() != m_generation)
            check(block);
    }
}

QTextCursor LetterSpelling::misspeltWordAt(const QTextCursor &at)
{
    const QTextBlock block = at.block();
    const int offset = at.positionInBlock();
    const auto accept = [this](const QString &word) { return accepts(word); };
    for (const WordRange &word : misspelledWords(block.text(), accept)) {
        if (offset >= word.start && offset <= word.start + word.length) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + word.start);
            cursor.setPosition(block.position() + word.start + word.length, QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    return QTextCursor();
}

void LetterSpelling::showContextMenu(const QPoint &at)
{
    QMenu *menu = m_letter->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *standard = menu->actions().value(0);
    const QTextCursor word = isChecking() ? misspeltWordAt(m_letter->cursorForPosition(at)) : QTextCursor();
    if (word.hasSelection()) {
        const QString text = word.selectedText();
        for (const QString &suggestion : suggestions(text)) {
            auto *replace = new QAction(QString(suggestion).replace(u'&', QStringLiteral("&&")), menu);
            connect(replace, &QAction::triggered, this, [this, word = QTextCursor(word), suggestion] {
                replaceAsOwnUndoStep(m_letter, word, suggestion);
            });
            menu->insertAction(standard, replace);
        }
        auto *ignore = new QAction(QStringLiteral("この単語を無視"), menu);
        connect(ignore, &QAction::triggered, this, [this, text] { this->ignore(text); });
        menu->insertAction(standard, ignore);
        menu->insertSeparator(standard);
    }
    emit contextMenuOpening(menu, standard, m_letter->cursorForPosition(at));
    menu->popup(m_letter->viewport()->mapToGlobal(at));
}
