#pragma once

#include <QStringView>

class QPlainTextEdit;

// Switches the pane to wrapping anywhere when this text would make word wrap crawl: a run too
// long for a line with no break opportunity in it.
void wrapFor(QPlainTextEdit *pane, QStringView text);
