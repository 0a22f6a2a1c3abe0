#pragma once

#include <QPointer>

#include <functional>
#include <utility>

class QWidget;

// A window's child made the first time it is needed rather than with the window, which keeps the
// start-up short; from then on it lives as long as the window, like any other child.
template <class Widget>
class OnFirstUse
{
public:
    // `make` builds the child of `owner`; by default it is the bare widget.
    explicit OnFirstUse(QWidget *owner,
                        std::function<Widget *(QWidget *)> make = [](QWidget *parent) { return new Widget(parent); })
        : m_owner(owner), m_make(std::move(make))
    {
    }

    Widget *get()
    {
        if (!m_widget)
            m_widget = m_make(m_owner);
        return m_widget;
    }
    Widget *operator->() { return get(); }
    operator Widget *() { return get(); }

private:
    QWidget *m_owner;
    std::function<Widget *(QWidget *)> m_make;
    QPointer<Widget> m_widget;
};
