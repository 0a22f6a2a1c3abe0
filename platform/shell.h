#pragma once

#include <functional>

class QUrl;
class QWidget;

// Hands a document or a web address to the desktop, which opens it with the user's default
// handler for that kind. When nothing can open it, a message over `owner` names it: Windows
// says so itself, the desktops here only on standard error.
void openWithSystem(const QUrl &url, QWidget *owner);

// Tests put a recorder here so that no browser starts; an empty function restores the desktop.
using SystemOpener = std::function<void(const QUrl &)>;
void setSystemOpener(SystemOpener opener);
