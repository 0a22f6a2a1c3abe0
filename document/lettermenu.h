#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QTextCursor;

// The letter's context menu, built in one place: each provider adds its entries for the point
// right-clicked, in a fixed order, ahead of the editor's own entries.
class LetterMenu : public QObject
{
    Q_OBJECT

public:
    // Where a provider's entries go, first to last.
    enum class Place { Spelling, Grammar, Lookups };
    // Adds entries for the point `at` to `menu`, each ahead of `before` (the editor's first entry),
    // and a separator after its own when it adds any.
    using Entries = std::function<void(QMenu *menu, QAction *before, const QTextCursor &at)>;

    // The letter's menu, made the first time it is asked for.
    static LetterMenu *of(QPlainTextEdit *letter);

    // The entries go when `owner` does.
    void addEntries(Place place, QObject *owner, Entries entries);
    template <typename Owner>
    void addEntries(Place place, Owner *owner, void (Owner::*entries)(QMenu *, QAction *, const QTextCursor &))
    {
        addEntries(place, owner, [owner, entries](QMenu *menu, QAction *before, const QTextCursor &at) {
            (owner->*entries)(menu, before, at);
        });
    }

private:
    explicit LetterMenu(QPlainTextEdit *letter);
    void show(const QPoint &at);

    struct Provider {
        Place place;
        QPointer<QObject> owner;
        Entries entries;
    };
    QPlainTextEdit *m_letter;
    QList<Provider> m_providers;
};
