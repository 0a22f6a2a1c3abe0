#pragma once

#include <QFont>

// The Windows Japanese fonts first, then the IPA fonts Debian ships, at a pixel height; of these,
// the font names the first installed here.
QFont pGothicFont(int pixelSize, bool bold = false);  // proportional: "ＭＳ Ｐゴシック"
QFont gothicFont(int pixelSize);                        // fixed pitch: "ＭＳ ゴシック"
QFont uiGothicFont(int pixelSize);                      // "MS UI Gothic"
