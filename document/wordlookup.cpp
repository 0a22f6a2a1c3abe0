#include "document/wordlookup.h"

#include "document/lettermenu.h"
#include "document/paneedit.h"
#include "document/undostep.h"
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
                                           QStringLiteral("/usr/share/mythes/th_en_US_v2.dat")};
    return paths;
}

QString escaped(QString caption)
{
    return caption.replace(u'&', QStringLiteral("&&"));
}

bool isJapaneseWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || u == 0x3005
        || u == 0x3006 || u == 0x30F6 || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF)
        || (u >= 0xF900 && u <= 0xFAFF);
}

// The longest text looked at from the pointer; EDICT's longest common words are shorter.
constexpr int LongestJapaneseWord = 16;

// How a verb or adjective of one of EDICT's classes changes: its dictionary ending and the
// endings of its stems.
struct Conjugation {
    const char16_t *ending;
    const char16_t *continuative;  // before ます, たい
    const char16_t *negative;      // before ない
    const char16_t *te;            // the て form; its た form differs in the last kana
    const char *codes;
};

const Conjugation Conjugations[] = {
    {u"る", u"", u"", u"て", "v1"},
    {u"く", u"き", u"か", u"いて", "v5k"},
    {u"く", u"き", u"か", u"って", "v5k-s"},
    {u"ぐ", u"ぎ", u"が", u"いで", "v5g"},
    {u"す", u"し", u"さ", u"して", "v5s"},
    {u"つ", u"ち", u"た", u"って", "v5t"},
    {u"ぬ", u"に", u"な", u"んで", "v5n"},
    {u"ぶ", u"び", u"ば", u"んで", "v5b"},
    {u"む", u"み", u"ま", u"んで", "v5m"},
    {u"る", u"り", u"ら", u"って", "v5r"},
    {u"る", u"い", u"ら", u"って", "v5aru"},
    {u"う", u"い", u"わ", u"って", "v5u"},
    {u"くる", u"き", u"こ", u"きて", "vk"},
    {u"する", u"し", u"し", u"して", "vs"},
    {u"する", u"し", u"さ", u"して", "vs"},
    // The humble forms letters use: 感謝いたします.
    {u"する", u"いたし", u"いたさ", u"いたして", "vs"},
    {u"する", u"致し", u"致さ", u"致して", "vs"},
};

const char16_t *const AfterContinuative[] = {u"ます", u"ました", u"ません", u"ませんでした", u"ましょう",
                                             u"たい", u"たくない", u"たかった", u"ながら", u"なさい"};
const char16_t *const AfterNegative[] = {u"ない", u"なかった", u"なくて", u"なければ", u"れる", u"れます",
                                         u"れました", u"せる", u"せます", u"られる", u"られます", u"られました"};
const char16_t *const AfterTe[] = {u"", u"いる", u"います", u"いました", u"いた", u"おります", u"おりました",
                                   u"ください", u"くださいました", u"しまう", u"しまいました", u"いただく",
                                   u"いただきます", u"いただきました"};
const char16_t *const AdjectiveEndings[] = {u"く", u"くない", u"くなかった", u"かった", u"くて", u"ければ",
                                            u"さ", u"くありません", u"くありませんでした", u"くないです"};

struct Deinflection {
    QString ending;   // of the text
    QString base;     // in its place
    QString codes;    // the classes the dictionary form must have, comma separated
};

const QList<Deinflection> &deinflections()
{
    static const QList<Deinflection> all = [] {
        QList<Deinflection> rules;
        for (const Conjugation &verb : Conjugations) {
            const QString ending = QString::fromUtf16(verb.ending);
            const QString codes = QLatin1String(verb.codes);
            rules.append({ending, ending, codes});
            for (const char16_t *after : AfterContinuative)
                rules.append({QString::fromUtf16(verb.continuative) + QString::fromUtf16(after), ending, codes});
            for (const char16_t *after : AfterNegative)
                rules.append({QString::fromUtf16(verb.negative) + QString::fromUtf16(after), ending, codes});
            QString te = QString::fromUtf16(verb.te);
            QString ta = te;
            ta.back() = ta.back() == u'て' ? u'た' : u'だ';
            for (const char16_t *after : AfterTe)
                rules.append({te + QString::fromUtf16(after), ending, codes});
            rules.append({ta, ending, codes});
            rules.append({ta + QStringLiteral("ら"), ending, codes});
        }
        for (const char16_t *after : AdjectiveEndings)
            rules.append({QString::fromUtf16(after), QStringLiteral("い"), QStringLiteral("adj-i")});
        return rules;
    }();
    return all;
}

bool hasClass(const Edict::Entry &entry, const QStringList &classes)
{
    for (const Edict::Gloss &gloss : entry.glosses) {
        for (const QString &code : gloss.partsOfSpeech) {
            for (const QString &wanted : classes) {
                if (code == wanted || code.startsWith(wanted + u'-'))
                    return true;
            }
        }
    }
    return false;
}

JapaneseLookup renderingsOf(const QString &word, const QList<Edict::Entry> &entries)
{
    JapaneseLookup found;
    found.word = word;
    QList<Edict::Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Edict::Entry &a, const Edict::Entry &b) { return a.common && !b.common; });
    for (const Edict::Entry &entry : sorted) {
        for (const Edict::Gloss &gloss : entry.glosses) {
            const JapaneseLookup::Rendering rendering{gloss.text, partOfSpeechLabel(gloss.partsOfSpeech)};
            if (found.renderings.size() < WordLookup::MostRenderings && !found.renderings.contains(rendering))
                found.renderings << rendering;
        }
    }
    return found;
}

// The entries for a text as it stands or as a form of a dictionary word.
JapaneseLookup lookUpForm(const Edict &edict, const QString &text)
{
    const QList<Edict::Entry> direct = edict.entriesForJapanese(text);
    if (!direct.isEmpty())
        return renderingsOf(text, direct);
    for (const Deinflection &rule : deinflections()) {
        if (!text.endsWith(rule.ending) || text.size() <= rule.ending.size())
            continue;
        const QString base = text.chopped(rule.ending.size()) + rule.base;
        if (base == text && rule.base != QStringLiteral("する"))
            continue;
        const QStringList classes = rule.codes.split(u',');
        QList<Edict::Entry> entries;
        for (const Edict::Entry &entry : edict.entriesForJapanese(base)) {
            if (hasClass(entry, classes))
                entries << entry;
        }
        // EDICT lists a noun that takes する under the noun alone: 感謝 (n,vs).
        if (rule.base == QStringLiteral("する") && base.size() > 2) {
            for (const Edict::Entry &entry : edict.entriesForJapanese(base.chopped(2))) {
                if (hasClass(entry, classes))
                    entries << entry;
            }
        }
        if (!entries.isEmpty())
            return renderingsOf(base, entries);
    }
    return {};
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

bool LookupDictionaries::available(const Paths &paths)
{
    return QFileInfo(paths.edict).isFile()
        || (QFileInfo(paths.thesaurusIndex).isFile() && QFileInfo(paths.thesaurusData).isFile());
}

QFuture<LookupDictionaries::Shared> LookupDictionaries::load(const Paths &paths)
{
    static QList<QPair<Paths, QFuture<Shared>>> started;
    for (const auto &load : std::as_const(started)) {
        if (load.first == paths)
            return load.second;
    }
    // EDICT takes a second or more to read: a program that ends before then does not wait for it.
    static std::atomic<bool> ending{false};
    if (started.isEmpty())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { ending = true; });
    const QFuture<Shared> future = QtConcurrent::run([paths] {
        auto dictionaries = std::make_shared<LookupDictionaries>();
        // The lookups are a help beside the letter: when memory runs out while they are read,
        // the program goes on without them, as on a machine that lacks their files.
        try {
            dictionaries->edict = Edict::read(paths.edict, &ending);
            dictionaries->thesaurus = Thesaurus::read(paths.thesaurusIndex, paths.thesaurusData);
        } catch (const std::exception &) {
            dictionaries = std::make_shared<LookupDictionaries>();
        }
        return dictionaries;
    });
    started.append({paths, future});
    return future;
}

QStringList englishBaseForms(const QString &word)
{
    QStringList forms{word};
    const auto add = [&forms](const QString &form) {
        if (form.size() > 1 && !forms.contains(form))
            forms << form;
    };
    const auto doubled = [](const QString &stem) {
        return stem.size() > 2 && stem.back() == stem[stem.size() - 2]
            && !QStringLiteral("aeiouls").contains(stem.back());
    };
    const QString lower = word.toLower();
    if (lower.endsWith(QLatin1String("ies")))
        add(word.chopped(3) + u'y');
    if (lower.endsWith(QLatin1String("es")))
        add(word.chopped(2));
    if (lower.endsWith(u's') && !lower.endsWith(QLatin1String("ss")))
        add(word.chopped(1));
    if (lower.endsWith(QLatin1String("ied")))
        add(word.chopped(3) + u'y');
    if (lower.endsWith(QLatin1String("ed"))) {
        add(word.chopped(1));
        add(word.chopped(2));
        if (doubled(word.chopped(2)))
            add(word.chopped(3));
    }
    if (lower.endsWith(QLatin1String("ing"))) {
        add(word.chopped(3));
        add(word.chopped(3) + u'e');
        if (doubled(word.chopped(3)))
            add(word.chopped(4));
    }
    return forms;
}

EnglishLookup lookUpEnglish(const Edict &edict, const QString &word)
{
    const QStringList forms = englishBaseForms(word);
    // A form with an entry that means just it wins; otherwise the word as written, with any entry.
    for (const QString &form : forms) {
        if (edict.hasExactEnglish(form))
            return {form, edict.entriesForEnglish(form, WordLookup::MostEntries)};
    }
    for (const QString &form : forms) {
        const QList<Edict::Entry> entries = edict.entriesForEnglish(form, WordLookup::MostEntries);
        if (!entries.isEmpty())
            return {form, entries};
    }
    return {word, {}};
}

JapaneseLookup lookUpJapaneseAt(const Edict &edict, const QString &text, int at)
{
    int end = at;
    while (end < text.size() && end - at < LongestJapaneseWord && isJapaneseWordCharacter(text[end]))
        ++end;
    for (int length = end - at; length > 0; --length) {
        JapaneseLookup found = lookUpForm(edict, text.mid(at, length));
        if (!found.renderings.isEmpty()) {
            found.length = length;
            return found;
        }
    }
    return {};
}

JapaneseLookup lookUpJapaneseWord(const Edict &edict, const QString &word)
{
    JapaneseLookup found = lookUpForm(edict, word.trimmed());
    found.length = int(word.size());
    return found;
}

QString withCaseOf(const QString &word, const QString &synonym)
{
    if (synonym.isEmpty() || word.isEmpty())
        return synonym;
    const bool allCapitals = word.size() > 1 && word == word.toUpper() && word != word.toLower();
    if (allCapitals)
        return synonym.toUpper();
    if (word[0].isUpper())
        return synonym[0].toUpper() + synonym.mid(1);
    return synonym;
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
    // The word as the spelling marks see it, without a possessive ending.
    const QTextBlock block = at.block();
    const int offset = at.positionInBlock();
    WordRange range;
    for (const WordRange &word : misspelledWords(block.text(), [](const QString &) { return false; })) {
        if (offset >= word.start && offset <= word.start + word.length) {
            range = word;
            break;
        }
    }
    if (range.length == 0)
        return;
    QString text = block.text().mid(range.start, range.length);
    if (text.size() > 2 && (text.endsWith(QLatin1String("'s")) || text.endsWith(QStringLiteral("\u2019s")))) {
        text.chop(2);
        range.length -= 2;
    }
    QTextCursor word(block);
    word.setPosition(block.position() + range.start);
    word.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);

    if (!m_dictionaries) {
        menu->insertAction(before, loadingEntry(menu));
    } else {
        if (m_dictionaries->edict)
            menu->insertMenu(before, englishMenu(text, menu));
        if (m_dictionaries->thesaurus)
            menu->insertMenu(before, synonymMenu(word, menu));
        if (!m_dictionaries->edict && !m_dictionaries->thesaurus)
            return;
    }
    menu->insertSeparator(before);
}

QMenu *WordLookup::englishMenu(const QString &word, QMenu *parent)
{
    const EnglishLookup found = lookUpEnglish(*m_dictionaries->edict, word);
    auto *submenu = new QMenu(escaped(QStringLiteral("英和: ") + found.word), parent);
    for (const Edict::Entry &entry : found.entries) {
        const QString heading = entry.reading.isEmpty() ? entry.headword
                                                        : entry.headword + QStringLiteral("【") + entry.reading
                                                              + QStringLiteral("】");
        auto *choice = new QAction(escaped(heading + u' ' + entry.glosses.first().text), submenu);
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
    const QString text = word.selectedText();
    auto *submenu = new QMenu(QStringLiteral("類義語"), parent);
    QList<Thesaurus::Sense> senses = m_dictionaries->thesaurus->senses(text);
    if (senses.isEmpty() && text[0].isUpper())
        senses = m_dictionaries->thesaurus->senses(text[0].toLower() + text.mid(1));
    int offered = 0;
    for (const Thesaurus::Sense &sense : senses) {
        if (offered == MostSynonyms)
            break;
        if (offered > 0)
            submenu->addSeparator();
        for (const QString &synonym : sense.words) {
            const QString replacement = withCaseOf(text, synonym);
            // A word the letter file cannot hold would make the letter impossible to save.
            if (offered == MostSynonyms || Cp932::encode(replacement).unencodable >= 0)
                continue;
            auto *choice = new QAction(escaped(replacement), submenu);
            connect(choice, &QAction::triggered, this, [this, word = QTextCursor(word), replacement] {
                showingErrors(m_letter->window(), [&] { replaceAsOwnUndoStep(m_letter, word, replacement); });
            });
            submenu->addAction(choice);
            ++offered;
        }
    }
    submenu->setEnabled(offered > 0);
    return submenu;
}

void WordLookup::showTranslationMenu(const QPoint &at)
{
    auto *pane = dynamic_cast<PaneEdit *>(m_translation);
    QMenu *menu = pane ? pane->createStandardContextMenu() : m_translation->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *standard = menu->actions().value(0);
    if (m_available) {
        const QTextCursor selection = m_translation->textCursor();
        QTextCursor pointer = m_translation->cursorForPosition(at);
        // The caret goes to the nearer edge of the character clicked; the word starts at that
        // character.
        if (!pointer.atBlockStart() && at.x() < m_translation->cursorRect(pointer).left())
            pointer.movePosition(QTextCursor::PreviousCharacter);
        const QString asked = selection.hasSelection() ? selection.selectedText() : QString();
        if (!m_dictionaries || !m_dictionaries->edict) {
            if (!m_dictionaries) {
                menu->insertAction(standard, loadingEntry(menu));
                menu->insertSeparator(standard);
            }
        } else {
            const JapaneseLookup found = asked.isEmpty()
                ? lookUpJapaneseAt(*m_dictionaries->edict, pointer.block().text(), pointer.positionInBlock())
                : lookUpJapaneseWord(*m_dictionaries->edict, asked);
            if (!found.renderings.isEmpty() || !asked.isEmpty()) {
                menu->insertMenu(standard, japaneseMenu(found, asked, menu));
                menu->insertSeparator(standard);
            }
        }
    }
    menu->popup(m_translation->viewport()->mapToGlobal(at));
}

QMenu *WordLookup::japaneseMenu(const JapaneseLookup &found, const QString &asked, QMenu *parent)
{
    auto *submenu = new QMenu(escaped(QStringLiteral("和英: ") + (found.word.isEmpty() ? asked : found.word)), parent);
    for (const JapaneseLookup::Rendering &rendering : found.renderings) {
        if (Cp932::encode(rendering.english).unencodable >= 0)
            continue;
        const QString caption = rendering.partOfSpeech.isEmpty()
            ? rendering.english
            : rendering.english + QStringLiteral("（") + rendering.partOfSpeech + QStringLiteral("）");
        auto *choice = new QAction(escaped(caption), submenu);
        // As a phrase is inserted: at the letter's caret, in place of its selection.
        connect(choice, &QAction::triggered, this, [this, english = rendering.english] {
            showingErrors(m_letter->window(), [&] {
                QTextCursor cursor = m_letter->textCursor();
                insertAsOwnUndoStep(cursor, english);
                m_letter->setTextCursor(cursor);
                m_letter->ensureCursorVisible();
            });
        });
        submenu->addAction(choice);
    }
    submenu->setEnabled(!found.renderings.isEmpty());
    return submenu;
}
