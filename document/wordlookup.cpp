/*
 * Looks words up in EDICT, an English dictionary, a thesaurus and example sentences, and offers
 * the finds in the context menus of the letter and the translation pane. load() reads the sources
 * on a pool thread, once for a set of paths; WordLookup starts it after the spelling dictionaries
 * are in, and until it ends the menus hold a disabled loading entry. From the letter's menu a
 * synonym replaces the word and a Japanese headword goes to the clipboard; the translation pane's
 * finds go in at the letter's caret. English text bound for the letter must first fit CP932.
 */
#include "document/wordlookup.h"

#include "document/lettermenu.h"
#include "document/phrasebook.h"
#include "document/undostep.h"
#include "platform/appdirs.h"
#include "platform/cp932.h"
#include "platform/errorbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

const QString LoadingCaption = QStringLiteral("辞書を読み込み中…");

LookupDictionaries::Paths &currentPaths()
{
    static LookupDictionaries::Paths paths{QStringLiteral("/usr/share/edict/edict"),
                                           QStringLiteral("/usr/share/mythes/th_en_US_v2.idx"),
                                           QStringLiteral("/usr/share/mythes/th_en_US_v2.dat"),
                                           Morphology::defaultDictionary(),
                                           QStringLiteral("/usr/share/dictd/freedict-eng-jpn.index"),
                                           QStringLiteral("/usr/share/dictd/freedict-eng-jpn.dict.dz"),
                                           WordForms::defaultFolder(),
                                           {AppDirs::templatesDir(), AppDirs::dictionariesDir()}};
    return paths;
}

QString escaped(QString caption)
{
    // Menus take a single ampersand for a shortcut mark: R&D must be passed as R&&D to read R&D.
    // The parameter is a copy, so the caller's text keeps its single one.
    return caption.replace(u'&', QStringLiteral("&&"));
}

}

LookupDictionaries::Paths LookupDictionaries::paths()
{
    return currentPaths();
}

void LookupDictionaries::setPaths(const Paths &paths)
{
    currentPaths() = paths;
}

LookupDictionaries::LookupDictionaries() = default;
LookupDictionaries::~LookupDictionaries() = default;

bool LookupDictionaries::available(const Paths &paths)
{
    // The thesaurus counts only with both its files. Presence is all this tests, so the menus
    // still test what was really read.
    return QFileInfo(paths.edict).isFile() || QFileInfo(paths.englishIndex).isFile()
        || (QFileInfo(paths.thesaurusIndex).isFile() && QFileInfo(paths.thesaurusData).isFile());
}

QFuture<LookupDictionaries::Shared> LookupDictionaries::load(const Paths &paths)
{
    // Keeps the future of each load for the program's life, so a second window with equal paths
    // shares the first one's, running or finished. The list has no lock: load() is for one thread.
    static QList<QPair<Paths, QFuture<Shared>>> started;
    for (const auto &load : std::as_const(started)) {
        if (load.first == paths)
            return load.second;
    }
    // EDICT takes a second or more to read: a program that ends before then does not wait for it.
    static std::atomic<bool> ending{false};
    // The list does not shrink, so the connection is made just once. The flag is atomic because
    // the pool thread reads it while the signal's thread sets it.
    if (started.isEmpty())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { ending = true; });
    const QFuture<Shared> future = QtConcurrent::run([paths] {
        auto dictionaries = std::make_shared<LookupDictionaries>();
        // The lookups are a help beside the letter: when memory runs out while they are read,
        // the program goes on without them, as on a machine that lacks their files.
        try {
            // The order matters at the end: the segmentation is opened before the phrase book,
            // which is handed it, or null when EDICT is missing. The phrase book itself is read
            // without EDICT too.
            dictionaries->edict = Edict::read(paths.edict, &ending);
            dictionaries->thesaurus = Thesaurus::read(paths.thesaurusIndex, paths.thesaurusData);
            dictionaries->english = Dictd::read(paths.englishIndex, paths.englishData);
            dictionaries->wordForms = WordForms::read(paths.wordForms);
            // The segmentation serves only the translation pane's lookups, which need EDICT.
            if (dictionaries->edict && !ending)
                dictionaries->morphology = Morphology::open(paths.morphology);
            if (!ending)
                dictionaries->phraseBook = std::make_unique<PhraseBook>(
                    PhraseBook::read(paths.library, dictionaries->morphology.get()));
        } catch (const std::exception &) {
            // Whatever was read before the failure is dropped as well, and the future still ends
            // with a result: an empty set, in which the menus find nothing to offer.
            dictionaries = std::make_shared<LookupDictionaries>();
        }
        return dictionaries;
    });
    started.append({paths, future});
    return future;
}

QList<JapaneseLookup::Rendering> offeredRenderings(const JapaneseLookup &found)
{
    QList<JapaneseLookup::Rendering> offered;
    for (const JapaneseLookup::Rendering &rendering : found.renderings) {
        if (Cp932::encode(rendering.english).unencodable < 0)
            offered << rendering;
    }
    return offered;
}

QList<Example> offeredExamples(const QList<Example> &examples)
{
    QList<Example> offered;
    for (const Example &example : examples) {
        // Only the English is tested, since it alone is inserted; the Japanese is just shown in
        // the menu.
        if (Cp932::encode(example.english).unencodable < 0)
            offered << example;
    }
    return offered;
}

QList<Synonyms> offeredSynonyms(const LookupDictionaries &dictionaries, const QString &word)
{
    QList<Synonyms> offered;
    // The limit runs over all senses together: once the first senses have used up MostSynonyms,
    // later ones stay empty and are dropped, so no section title stands without words. Case is
    // applied before the test, which so sees the text as it would be inserted.
    int count = 0;
    for (const Synonyms &sense : synonymsFor(dictionaries, word)) {
        Synonyms shown{sense.sense, {}};
        for (const QString &synonym : sense.words) {
            const QString replacement = withCaseOf(word, synonym);
            // A word the letter file cannot hold would make the letter impossible to save.
            if (count < WordLookup::MostSynonyms && Cp932::encode(replacement).unencodable < 0) {
                shown.words << replacement;
                ++count;
            }
        }
        if (!shown.words.isEmpty())
            offered << shown;
    }
    return offered;
}

WordRange englishWordAt(const QString &line, int at)
{
    // The word as the spelling marks see it, without a possessive ending: the one holding the
    // character at `at`, or else the one ending there.
    WordRange range;
    // Rejecting each word makes misspelledWords() list every word it would ask about, so capitals,
    // digits and addresses are not found here. As the parts are rejected too, offset 6 in
    // well-known gives known.
    for (const WordRange &word : misspelledWords(line, [](const QString &) { return false; })) {
        if (at >= word.start && at < word.start + word.length) {
            range = word;
            break;
        }
        if (at == word.start + word.length)
            range = word;
    }
    // In "the cat's", offset 8 falls in the range {4, 5}, which is cut to {4, 3}, cat. Where no
    // word was found the text is empty and the length stays 0, which addLetterEntries() takes as
    // nothing to look up.
    const QString text = line.mid(range.start, range.length);
    if (text.size() > 2 && (text.endsWith(QLatin1String("'s")) || text.endsWith(QStringLiteral("\u2019s"))))
        range.length -= 2;
    return range;
}

QString englishWordBefore(const QString &line, int start)
{
    QString before;
    // The nearest word wins, as each later one overwrites before. For up in "look up", start is 5
    // and the gap from 4 is a space, so look is returned; in "look, up" the comma, and in "take 2
    // up" the skipped number, make it empty.
    for (const WordRange &word : misspelledWords(line, [](const QString &) { return false; })) {
        if (word.start + word.length > start)
            break;
        const QString between = line.mid(word.start + word.length, start - word.start - word.length);
        before = between.trimmed().isEmpty() ? line.mid(word.start, word.length) : QString();
    }
    return before;
}

WordLookup::WordLookup(QPlainTextEdit *letter, QPlainTextEdit *translation, LetterSpelling *spelling)
    : QObject(letter), m_letter(letter), m_translation(translation), m_paths(LookupDictionaries::paths()),
      m_available(LookupDictionaries::available(m_paths))
{
    LetterMenu::of(letter)->addEntries(LetterMenu::Place::Lookups, this, &WordLookup::addLetterEntries);
    translation->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(translation, &QWidget::customContextMenuRequested, this, &WordLookup::showTranslationMenu);
    // The dictionaries are read a while after the spelling dictionaries are in, so that they take
    // nothing from the start-up or the first spelling marks.
    if (m_available) {
        connect(spelling, &LetterSpelling::loaded, this,
                [this] { QTimer::singleShot(LetterSpelling::StartUpSettles, this, &WordLookup::startLoading); });
    }
}

void WordLookup::startLoading()
{
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    auto *watcher = new QFutureWatcher<LookupDictionaries::Shared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A future can end without a result, and result() needs one to be there. loaded() is sent
        // in either case, so its receivers must test the dictionaries.
        if (watcher->future().resultCount() > 0)
            m_dictionaries = watcher->result();
        watcher->deleteLater();
        emit loaded();
    });
    watcher->setFuture(LookupDictionaries::load(m_paths));
}

QAction *WordLookup::loadingEntry(QMenu *parent)
{
    auto *loading = new QAction(LoadingCaption, parent);
    loading->setEnabled(false);
    return loading;
}

void WordLookup::addLetterEntries(QMenu *menu, QAction *before, const QTextCursor &at)
{
    if (!m_available)
        return;
    const QTextBlock block = at.block();
    const WordRange range = englishWordAt(block.text(), at.positionInBlock());
    if (range.length == 0)
        return;
    const QString text = block.text().mid(range.start, range.length);
    QTextCursor word(block);
    word.setPosition(block.position() + range.start);
    word.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);

    if (!m_dictionaries) {
        menu->insertAction(before, loadingEntry(menu));
    } else {
        const bool english = m_dictionaries->edict || m_dictionaries->english;
        if (english)
            menu->insertMenu(before, englishMenu(text, englishWordBefore(block.text(), range.start), menu));
        if (m_dictionaries->thesaurus)
            menu->insertMenu(before, synonymMenu(word, menu));
        // With neither kind loaded, leaving here keeps a separator from standing alone.
        if (!english && !m_dictionaries->thesaurus)
            return;
    }
    menu->insertSeparator(before);
}

QMenu *WordLookup::englishMenu(const QString &word, const QString &before, QMenu *parent)
{
    const EnglishLookup found = lookUpEnglish(*m_dictionaries, word, before);
    auto *submenu = new QMenu(escaped(QStringLiteral("英和: ") + found.word), parent);
    for (const EnglishLookup::Entry &entry : found.entries) {
        // An entry with a reading appears as 犬【いぬ】 and then its gloss, one without as the headword
        // alone before it; a choice copies just the headword.
        const QString heading = entry.reading.isEmpty() ? entry.headword
                                                        : entry.headword + QStringLiteral("【") + entry.reading
                                                              + QStringLiteral("】");
        auto *choice = new QAction(escaped(heading + u' ' + entry.gloss), submenu);
        connect(choice, &QAction::triggered, this, [this, japanese = entry.headword] {
            showingErrors(m_letter->window(), [&] { QApplication::clipboard()->setText(japanese); });
        });
        submenu->addAction(choice);
    }
    submenu->setEnabled(!found.entries.isEmpty());
    return submenu;
}

QMenu *WordLookup::synonymMenu(const QTextCursor &word, QMenu *parent)
{
    auto *submenu = new QMenu(QStringLiteral("類義語"), parent);
    for (const Synonyms &sense : offeredSynonyms(*m_dictionaries, word.selectedText())) {
        submenu->addSection(escaped(sense.sense));
        for (const QString &replacement : sense.words) {
            auto *choice = new QAction(escaped(replacement), submenu);
            // The cursor is copied into the action and follows edits to the document, so it still
            // selects the word when the choice is made.
            connect(choice, &QAction::triggered, this, [this, word = QTextCursor(word), replacement] {
                showingErrors(m_letter->window(), [&] { replaceAsOwnUndoStep(m_letter, word, replacement); });
            });
            submenu->addAction(choice);
        }
    }
    submenu->setEnabled(!submenu->actions().isEmpty());
    return submenu;
}

void WordLookup::showTranslationMenu(const QPoint &at)
{
    QMenu *menu = m_translation->createStandardContextMenu();
    // popup() returns at once, so the menu must outlive this method and delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *standard = menu->actions().value(0);
    if (m_available) {
        const QTextCursor selection = m_translation->textCursor();
        // A click on the right half of character 4 gives position 5, whose caret lies to the right
        // of the click, so the pointer steps back to 4. At a block's start a step back would leave
        // the line.
        QTextCursor pointer = m_translation->cursorForPosition(at);
        // The caret goes to the nearer edge of the character clicked; the word is that character's.
        if (!pointer.atBlockStart() && at.x() < m_translation->cursorRect(pointer).left())
            pointer.movePosition(QTextCursor::PreviousCharacter);
        const QString asked = selection.hasSelection() ? selection.selectedText() : QString();
        // While loading there is just the disabled entry; loaded without EDICT the standard menu
        // stays as it is.
        if (!m_dictionaries || !m_dictionaries->edict) {
            if (!m_dictionaries) {
                menu->insertAction(standard, loadingEntry(menu));
                menu->insertSeparator(standard);
            }
        } else {
            const QString line = pointer.block().text();
            const int offset = pointer.positionInBlock();
            const QList<JapaneseLookup> found = asked.isEmpty()
                ? lookUpJapanese(*m_dictionaries, line, offset)
                : QList<JapaneseLookup>{lookUpJapaneseWord(*m_dictionaries->edict, asked)};
            for (const JapaneseLookup &lookup : found) {
                // A selection without renderings still gets its disabled submenu, as an answer to
                // what was asked; words found from the pointer alone are left out.
                if (!lookup.renderings.isEmpty() || !asked.isEmpty())
                    menu->insertMenu(standard, japaneseMenu(lookup, asked, menu));
            }
            const QList<Example> examples = asked.isEmpty() ? examplesFor(*m_dictionaries, line, offset)
                                                            : examplesFor(*m_dictionaries, asked, 0);
            if (!examples.isEmpty())
                menu->insertMenu(standard, examplesMenu(examples, menu));
            if (!found.isEmpty() || !examples.isEmpty())
                menu->insertSeparator(standard);
        }
    }
    // For a scroll area Qt gives the position in the viewport's coordinates, hence the mapping
    // from the viewport and not the widget.
    menu->popup(m_translation->viewport()->mapToGlobal(at));
}

void WordLookup::insertInLetter(const QString &text)
{
    showingErrors(m_letter->window(), [&] {
        QTextCursor cursor = m_letter->textCursor();
        const QString letter = cursor.block().text();
        // Both offsets count from the caret's paragraph. A selection reaching into another one can
        // make from negative or to larger than the line, and the tests below then give a null
        // character in place of reading outside it.
        const int from = cursor.selectionStart() - cursor.block().position();
        const int to = cursor.selectionEnd() - cursor.block().position();
        const QChar before = from > 0 ? letter[from - 1] : QChar();
        const QChar after = to < letter.size() ? letter[to] : QChar();
        insertAsOwnUndoStep(cursor, spacedForInsertion(text, before, after));
        m_letter->setTextCursor(cursor);
        m_letter->ensureCursorVisible();
    });
}

QMenu *WordLookup::japaneseMenu(const JapaneseLookup &found, const QString &asked, QMenu *parent)
{
    auto *submenu = new QMenu(escaped(QStringLiteral("和英: ") + (found.word.isEmpty() ? asked : found.word)), parent);
    for (const JapaneseLookup::Rendering &rendering : offeredRenderings(found)) {
        const QString caption = rendering.partOfSpeech.isEmpty()
            ? rendering.english
            : rendering.english + QStringLiteral("（") + rendering.partOfSpeech + QStringLiteral("）");
        auto *choice = new QAction(escaped(caption), submenu);
        // As a phrase is inserted: at the letter's caret, in place of its selection.
        connect(choice, &QAction::triggered, this, [this, english = rendering.english] { insertInLetter(english); });
        submenu->addAction(choice);
    }
    submenu->setEnabled(!submenu->actions().isEmpty());
    return submenu;
}

QMenu *WordLookup::examplesMenu(const QList<Example> &examples, QMenu *parent)
{
    auto *submenu = new QMenu(QStringLiteral("例文"), parent);
    // A template's line may be a paragraph: the menu shows its start, the tip all of it.
    submenu->setToolTipsVisible(true);
    // Lengths count UTF-16 units, the ellipsis included: a text of 80 cut to 72 keeps 71 and adds
    // the sign. Only the caption is cut; a choice inserts the whole English text.
    const auto shortened = [](const QString &text, int most) {
        return text.size() <= most ? text : text.left(most - 1) + QStringLiteral("…");
    };
    for (const Example &example : offeredExamples(examples)) {
        auto *choice = new QAction(escaped(shortened(example.english, 72) + QStringLiteral("（")
                                           + shortened(example.japanese, 24) + QStringLiteral("）")),
                                   submenu);
        choice->setToolTip(example.english + u'\n' + example.japanese);
        connect(choice, &QAction::triggered, this, [this, english = example.english] { insertInLetter(english); });
        submenu->addAction(choice);
    }
    submenu->setEnabled(!submenu->actions().isEmpty());
    return submenu;
}
