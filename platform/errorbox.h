#pragma once

#include <QString>

class QWidget;

// The error box's text: a "." is added unless the message is empty or already ends in a
// character at or below "." in code order (".", "!", ")", a space, ...).
QString withPeriod(const QString &message);

// Modal stop box with the application title as caption and a single OK button.
void showErrorBox(QWidget *parent, const QString &message);
