#pragma once

#include <functional>

class QUrl;

// Hands a document or a web address to the desktop, which opens it with the user's default
// handler for that kind. Whether that works is the desktop's business: nothing is reported.
void openWithSystem(const QUrl &url);

// Tests put a recorder here so that no browser starts; an empty function restores the desktop.
using SystemOpener = std::function<void(const QUrl &)>;
void setSystemOpener(SystemOpener opener);
