/*
 * Builds the letter's context menu afresh at each right-click. Providers registered through
 * addEntries() are kept sorted by place, and show() has each one whose owner still lives put its
 * entries ahead of the editor's own.
 */
#include "document/lettermenu.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

LetterMenu *LetterMenu::of(QPlainTextEdit *letter)
{
    auto *menu = letter->findChild<LetterMenu *>(QString(), Qt::FindDirectChildrenOnly);
    return menu ? menu : new LetterMenu(letter);
}

LetterMenu::LetterMenu(QPlainTextEdit *letter) : QObject(letter), m_letter(letter)
{
    letter->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(letter, &QWidget::customContextMenuRequested, this, &LetterMenu::show);
}

void LetterMenu::addEntries(Place place, QObject *owner, Entries entries)
{
    // The upper bound lies past the providers already at this place, so those sharing a place keep
    // their order of registration.
    const auto after = std::upper_bound(m_providers.begin(), m_providers.end(), place,
                                        [](Place p, const Provider &provider) { return p < provider.place; });
    m_providers.insert(after, {place, owner, std::move(entries)});
}

void LetterMenu::show(const QPoint &at)
{
    QMenu *menu = m_letter->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Taken before any provider inserts, so that later providers' entries follow the earlier
    // ones'.
    QAction *standard = menu->actions().value(0);
    const QTextCursor point = m_letter->cursorForPosition(at);
    for (const Provider &provider : std::as_const(m_providers)) {
        if (provider.owner)
            provider.entries(menu, standard, point);
    }
    menu->popup(m_letter->viewport()->mapToGlobal(at));
}
