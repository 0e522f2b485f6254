#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// The text in the Windows-1251 code page (the standard table, in which no
/// character maps to byte 0x98), or nothing when a character has no byte there.
std::optional<QByteArray> encode_windows1251(const QString &text);
