#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

/// Writing comma-separated text as RFC 4180 has it, for the agencies'
/// uploaders and for spreadsheets: fields that need it are quoted, quotes
/// inside are doubled, records end with CR LF.
namespace CsvText {

/// The record ending RFC 4180 asks for, whatever the platform.
inline constexpr char RECORD_END[] = "\r\n";

/// One field as it is written: quoted when it holds the delimiter, a quote,
/// CR or LF, or starts or ends with white space (which readers may otherwise
/// trim); every quote inside doubled. Any other text is written as it is.
QString field(const QString &value, QChar delimiter = QLatin1Char(','));

/// One record: its fields written and joined by the delimiter, ended with CR LF.
QString record(const QStringList &fields, QChar delimiter = QLatin1Char(','));

/// Text of whole records as file bytes: UTF-8 without a byte-order mark.
QByteArray bytes(const QString &records);

} // namespace CsvText
