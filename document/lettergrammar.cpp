/*
 * Runs an English checker over the letter and turns its findings into underlines and context menu
 * entries. LetterMarks drives the drawing: in each pass it calls beginMarking(), which reads the
 * whole letter again if the text has changed, then markLine() for the shown lines that are
 * checked. Both markLine() and the menu take their marks from marksOf(), so the menu offers what
 * is underlined. The checker is loaded on another thread, and nothing is marked or offered until
 * m_checker is set.
 */
#include "document/lettergrammar.h"

#include "document/lettermenu.h"
#include "document/spelling.h"
#include "document/undostep.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "platform/errorbox.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A few screens' lines; a line may be 10,000 characters.
constexpr qsizetype LinesKept = 256;

const QString RemoveCaption = QStringLiteral("（削除）");
const QString IgnoreRuleCaption = QStringLiteral("このルールを無視");

// Menus take a single "&" as a shortcut mark, so "R&D" is passed as "R&&D" to show as written.
QString escaped(QString caption)
{
    return caption.replace(u'&', QStringLiteral("&&"));
}

// Order counts as well as content. Equal lists let beginMarking() report no change, which spares a
// redraw.
bool sameMarks(const QList<GrammarMark> &a, const QList<GrammarMark> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const GrammarMark &x, const GrammarMark &y) {
        return x.line == y.line && x.start == y.start && x.end == y.end && x.rule == y.rule
            && x.message == y.message && x.suggestions == y.suggestions;
    });
}

}

LetterGrammar::LetterGrammar(QPlainTextEdit *letter, LetterSpelling *spelling)
    : QObject(letter), m_letter(letter), m_document(letter->document()), m_marks(LetterMarks::of(letter))
{
    m_mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    m_mark.setUnderlineColor(QColor(0, 0, 255));
    m_marks->addProvider(LetterMarks::Layer::Grammar, this, this);
    LetterMenu::of(letter)->addEntries(LetterMenu::Place::Grammar, this, &LetterGrammar::addMenuEntries);

    connect(m_document, &QTextDocument::contentsChange, this, [this] {
        m_letterChanged = true;
        if (m_checker)
            m_marks->markSoon();
    });
    // destroyed() comes before the letter's children go, and its document may still signal on the
    // way. A null m_letter stops beginMarking() and the menu from using the editor.
    connect(letter, &QObject::destroyed, this, [this] {
        disconnect(m_document, nullptr, this, nullptr);
        m_letter = nullptr;
    });
    if (spelling->isLoaded())
        load(spelling->knownWord());
    else
        connect(spelling, &LetterSpelling::loaded, this, [this, spelling] { load(spelling->knownWord()); });
}

QString LetterGrammar::folder()
{
    return AppDirs::dataDir() + QStringLiteral("/grammar");
}

void LetterGrammar::load(const EnglishChecker::KnownWord &knownWord)
{
    // Only the first call loads; a repeated loaded() from the spelling changes nothing.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    using Checker = std::shared_ptr<const EnglishChecker>;
    auto *watcher = new QFutureWatcher<Checker>(this);
    // Connected before setFuture(), so a quick load cannot finish unheard. Without a result
    // m_checker stays null and marking stays off, yet loaded() is still emitted.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        if (watcher->future().resultCount() > 0)
            m_checker = watcher->result();
        m_loaded = true;
        watcher->deleteLater();
        m_letterChanged = true;
        m_marks->remark();
        emit loaded();
    });
    // The folder and the word test are captured by value, so the task touches no member of this
    // object from its thread.
    watcher->setFuture(
        QtConcurrent::run([folder = folder(), knownWord] { return EnglishChecker::load(folder, knownWord); }));
}

void LetterGrammar::ignoreRule(const QString &rule)
{
    // The cached marks are left alone, as marksOf() filters out ignored rules each time it is
    // asked.
    m_ignored.insert(rule);
    m_marks->remark();
}

bool LetterGrammar::beginMarking()
{
    if (!m_letterChanged || !m_letter)
        return false;
    // A caller that gets true must see to the redraw, because the next call returns false until
    // the text changes again. That is why the menu calls remark() itself.
    m_letterChanged = false;
    const QTextDocument *document = m_document;
    const QList<GrammarMark> marks = m_checker->checkLetter(document->blockCount(), [document](int line) {
        const QTextBlock block = document->findBlockByNumber(line);
        // A skipped paragraph still counts as an empty line, so each mark's line number equals its
        // block number.
        return block.isValid() && LetterMarks::isChecked(block) ? block.text() : QString();
    });
    if (sameMarks(marks, m_letterMarks))
        return false;
    m_letterMarks = marks;
    return true;
}

// The marks on `line` that are shown: those of rules not ignored, within the line.
QList<GrammarMark> LetterGrammar::marksOf(const QTextBlock &line)
{
    // The cache is keyed by the text alone, so equal lines share one entry and moving a line costs
    // no new check. At 256 entries it is emptied before the next is added.
    const QString text = line.text();
    auto found = m_lineMarks.constFind(text);
    if (found == m_lineMarks.cend()) {
        if (m_lineMarks.size() >= LinesKept)
            m_lineMarks.clear();
        found = m_lineMarks.insert(text, m_checker->checkLine(text));
    }
    // A copy, so that the letter's marks and the filter below never reach the cached list.
    QList<GrammarMark> marks = *found;
    if (!m_letterMarks.isEmpty()) {
        const int number = line.blockNumber();
        for (const GrammarMark &mark : std::as_const(m_letterMarks)) {
            if (mark.line == number)
                marks << mark;
        }
    }
    // In a line of 10 characters a mark ending at 10 is kept and one ending at 11 dropped, since
    // that position would already lie in the next paragraph.
    marks.removeIf([this, &text](const GrammarMark &mark) {
        return m_ignored.contains(mark.rule) || mark.start < 0 || mark.start > mark.end || mark.end > text.size();
    });
    return marks;
}

void LetterGrammar::markLine(const QTextBlock &line, QList<QTextEdit::ExtraSelection> &marks)
{
    for (const GrammarMark &mark : marksOf(line)) {
        QTextEdit::ExtraSelection selection{QTextCursor(line), m_mark};
        // Marks count from the line's start, cursors from the document's: in a line at position
        // 120, a mark from 4 to 9 selects 124 to 129.
        selection.cursor.setPosition(line.position() + mark.start);
        selection.cursor.setPosition(line.position() + mark.end, QTextCursor::KeepAnchor);
        marks.append(selection);
    }
}

void LetterGrammar::addMenuEntries(QMenu *menu, QAction *before, const QTextCursor &at)
{
    const QTextBlock line = at.block();
    if (!m_checker || !m_letter || !LetterMarks::isChecked(line))
        return;
    // The letter as a whole as it is now, whether or not its marks have been drawn yet.
    if (beginMarking())
        m_marks->remark();
    const int offset = at.positionInBlock();
    // Both ends count as inside: a mark from 4 to 9 answers to offsets 4 through 9. Overlapping
    // marks each add their own group of entries.
    for (const GrammarMark &mark : marksOf(line)) {
        if (offset < mark.start || offset > mark.end)
            continue;
        // A cursor rather than two numbers, as it moves with the text if the letter changes while
        // the menu is open.
        QTextCursor words(line);
        words.setPosition(line.position() + mark.start);
        words.setPosition(line.position() + mark.end, QTextCursor::KeepAnchor);
        int offered = 0;
        for (const QString &suggestion : mark.suggestions) {
            if (offered == MostSuggestions)
                break;
            // A suggestion the letter file cannot hold would make the letter impossible to save.
            if (Cp932::encode(suggestion).unencodable >= 0)
                continue;
            // Suggestions skipped above do not use up a place: of seven with the second
            // unencodable, the first and the third to sixth are offered.
            ++offered;
            auto *replace = new QAction(suggestion.isEmpty() ? RemoveCaption : escaped(suggestion), menu);
            connect(replace, &QAction::triggered, this, [this, words, suggestion] {
                showingErrors(m_letter->window(), [&] { replaceAsOwnUndoStep(m_letter, words, suggestion); });
            });
            menu->insertAction(before, replace);
        }
        auto *explanation = new QAction(escaped(mark.message), menu);
        explanation->setEnabled(false);
        menu->insertAction(before, explanation);
        auto *ignore = new QAction(IgnoreRuleCaption, menu);
        connect(ignore, &QAction::triggered, this,
                [this, rule = mark.rule] { showingErrors(m_letter->window(), [&] { ignoreRule(rule); }); });
        menu->insertAction(before, ignore);
        menu->insertSeparator(before);
    }
}
