#pragma once

#include <QString>

// The program's name, as its window, its boxes and its print jobs show it.
inline const QString ApplicationTitle = QStringLiteral("Corvana");
