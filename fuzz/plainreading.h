#pragma once

// The line-pair format read the plainest way, byte by byte: a CR ends a line and takes an LF
// right after it, Ctrl-Z ends the data, and lines that are not there are empty.
#include <QByteArray>
#include <QByteArrayList>

inline QByteArrayList plainLines(const QByteArray &bytes, qsizetype count)
{
    QByteArray data = bytes;
    if (data.indexOf('\x1a') >= 0)
        data.truncate(data.indexOf('\x1a'));
    QByteArrayList lines;
    QByteArray line;
    for (qsizetype i = 0; i < data.size() && lines.size() < count; ++i) {
        if (data[i] == '\r') {
            lines << line;
            line.clear();
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else {
            line += data[i];
        }
    }
    if (!line.isEmpty() && lines.size() < count)
        lines << line;
    while (lines.size() < count)
        lines << QByteArray();
    return lines;
}
