#pragma once

#include <QString>
#include <stdexcept>

// An error the user sees: the guard around every handler shows its text in the error box.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Ends an operation without a word: the close check's Cancel, and No to mending a letter for saving.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "silent abort"; }
};
