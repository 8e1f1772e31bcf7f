#pragma once

#include <QCursor>
#include <QString>
#include <optional>

// Reads the first image of a Windows cursor file (ICONDIR type 2) with its hot spot, which the
// entry keeps in the planes and bit-count fields. Nothing when the file is not a readable cursor.
std::optional<QCursor> readCursorFile(const QString& path, QString* error);
std::optional<QCursor> readCursorData(const QByteArray& data, QString* error);
