#pragma once

class QWidget;

// A window's child made the first time it is needed rather than with the window, which keeps the
// start-up short; from then on it lives as long as the window, like any other child.
template <class Widget>
class OnFirstUse
{
public:
    explicit OnFirstUse(QWidget *owner) : m_owner(owner) {}

    Widget *get()
    {
        if (!m_widget)
            m_widget = new Widget(m_owner);
        return m_widget;
    }
    Widget *operator->() { return get(); }
    operator Widget *() { return get(); }
    bool isMade() const { return m_widget != nullptr; }

private:
    QWidget *m_owner;
    Widget *m_widget = nullptr;
};
