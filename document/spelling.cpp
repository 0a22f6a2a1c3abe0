#include "document/spelling.h"

#include "document/displayparagraphs.h"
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
#include <QTextEdit>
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

// A line shown as several display paragraphs is longer than any paragraph.
static_assert(DisplayParagraphs::Longest == LetterSpelling::LongestCheckedLine);

bool isOverlong(const QTextBlock &block)
{
    return block.length() - 1 > LetterSpelling::LongestCheckedLine || DisplayParagraphs::isPartOfLine(block);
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
    : QObject(letter), m_letter(letter), m_ownWords(ownWords())
{
    m_mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_mark.setUnderlineColor(Qt::red);

    // What is on screen changes with the text there or above it, with the view's size, and
    // whenever the editor draws its whole view anew: it has scrolled (it moves its scroll bar with
    // the bar's signals blocked), or laid the text out again for another wrap mode or font.
    connect(letter->document(), &QTextDocument::contentsChange, this, [this](int from) {
        if (from <= m_marked.end)
            remarkSoon();
    });
    connect(letter, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0 || rect.contains(m_letter->viewport()->rect()))
            markShownLinesSoon();
    });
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
    remarkSoon();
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
    remarkSoon();
}

void LetterSpelling::remarkSoon()
{
    m_marked = {};
    markShownLinesSoon();
}

// A keystroke, a scroll and the layout they bring make one check of the screen, made before the
// letter is next painted.
void LetterSpelling::markShownLinesSoon()
{
    if (m_markingQueued)
        return;
    m_markingQueued = true;
    QMetaObject::invokeMethod(this, &LetterSpelling::markShownLines, Qt::QueuedConnection);
}

void LetterSpelling::markShownLines()
{
    m_markingQueued = false;
    QWidget *viewport = m_letter->viewport();
    // Finding the shown lines lays them out as a paint would. While the editor is not painted (it
    // is hidden) that could lay a line out at the wrong width. While a long letter comes in, a
    // piece at a time with undo off, the document would move every mark with every line that
    // comes in. Either way the marks wait for the next paint.
    const bool comingIn = !m_letter->document()->isUndoRedoEnabled();
    if (comingIn || !viewport->isVisible()) {
        if (comingIn && !m_letter->extraSelections().isEmpty()) {
            m_letter->setExtraSelections({});
            m_marked = {};
        }
        m_marksWaitForPaint = true;
        return;
    }
    if (!isChecking())
        return;
    const QTextBlock first = m_letter->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last = m_letter->cursorForPosition(QPoint(0, viewport->height())).block();
    if (first.blockNumber() == m_marked.first && last.blockNumber() == m_marked.last)
        return;
    m_marked = {first.blockNumber(), last.blockNumber(), last.position() + last.length()};
    const auto accept = [this](const QString &word) { return accepts(word); };
    QList<QTextEdit::ExtraSelection> marks;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (!isOverlong(block)) {
            for (const WordRange &word : misspelledWords(block.text(), accept)) {
                QTextEdit::ExtraSelection mark{QTextCursor(block), m_mark};
                mark.cursor.setPosition(block.position() + word.start);
                mark.cursor.setPosition(block.position() + word.start + word.length, QTextCursor::KeepAnchor);
                marks.append(mark);
            }
        }
        if (block == last)
            break;
    }
    m_letter->setExtraSelections(marks);
}

bool LetterSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_letter->viewport()) {
        if (event->type() == QEvent::Paint) {
            if (!m_loadStarted) {
                m_loadStarted = true;
                QMetaObject::invokeMethod(this, &LetterSpelling::loadDictionaries, Qt::QueuedConnection);
            }
            if (m_marksWaitForPaint) {
                m_marksWaitForPaint = false;
                markShownLinesSoon();
            }
        } else if (event->type() == QEvent::Resize) {
            markShownLinesSoon();
        }
    }
    return QObject::eventFilter(watched, event);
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
                showingErrors(m_letter->window(), [&] { replaceAsOwnUndoStep(m_letter, word, suggestion); });
            });
            menu->insertAction(standard, replace);
        }
        auto *ignore = new QAction(QStringLiteral("この単語を無視"), menu);
        connect(ignore, &QAction::triggered, this,
                [this, text] { showingErrors(m_letter->window(), [&] { this->ignore(text); }); });
        menu->insertAction(standard, ignore);
        menu->insertSeparator(standard);
    }
    emit contextMenuOpening(menu, standard, m_letter->cursorForPosition(at));
    menu->popup(m_letter->viewport()->mapToGlobal(at));
}
