#pragma once

#include <QByteArray>

#include <array>

// One line of a letter template and its translation, as the file holds them (code page 932).
// The file gives the letter line first.
struct jetemplate {
    QByteArray JapLine;
    QByteArray EngLine;
};

constexpr int TemplateLines = 20;

// The template read last; each load overwrites all of it.
extern std::array<jetemplate, TemplateLines> Templates;
