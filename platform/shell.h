#pragma once

#include <QtGlobal>

#include <functional>

class QUrl;
class QWidget;

// Hands a document or a web address to the desktop, which opens it with the user's default
// handler for that kind. When nothing can open it, a message over `owner` names it: Windows
// says so itself, the desktops here only on standard error.
void openWithSystem(const QUrl &url, QWidget *owner);

// Whether the opener that ended with `exitCode` (-1 for a crash) after running `ranForMs` started
// nothing, so that the message is due: a failure within the first BrowserStartMs, the time
// xdg-open takes to look for a browser and find none.
constexpr qint64 BrowserStartMs = 2000;
bool startedNothing(int exitCode, qint64 ranForMs);

// Tests put a recorder here so that no browser starts; an empty function restores the desktop.
using SystemOpener = std::function<void(const QUrl &)>;
void setSystemOpener(SystemOpener opener);
