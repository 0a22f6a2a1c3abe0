#pragma once

#include <QString>

#include <functional>

class QWidget;

// The error box's text: a "." is added unless the message is empty or already ends in a
// character at or below "." in code order (".", "!", ")", a space, ...).
QString withPeriod(const QString &message);

// Modal stop box with the application title as caption and a single OK button.
void showErrorBox(QWidget *parent, const QString &message);

// Runs `work`; an error that leaves it is shown in the error box over `parent`, a silent abort is
// swallowed. Every way into the program's code goes through here, so that no exception ever
// reaches Qt's event loop.
void showingErrors(QWidget *parent, const std::function<void()> &work);
