#pragma once

#include <QString>
#include <QtGlobal>

// What an editor holds: the letter, and the template and dictionary lines bound for the panes.
namespace Memo {

// An editor holds at most this many bytes; a file past it is refused, not read on and on.
constexpr qint64 Capacity = qint64(64) << 20;

// The error's text when a file holds more than an editor takes.
inline QString capacityError()
{
    return QStringLiteral("Text exceeds memo capacity");
}

}
