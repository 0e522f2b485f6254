#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

/// A CSV file as read: how its bytes were decoded, the delimiter found in its
/// header line, and its records (the header first), each with the line it
/// starts on. A file that cannot be read holds an error naming the line.
struct CsvTable {
    /// Mixed: UTF-8 but for the lines in `windows1252_lines`.
    enum class Encoding { Utf8, Utf8WithBom, Utf16, Windows1252, Mixed };
    Encoding encoding = Encoding::Utf8;
    QChar delimiter = QLatin1Char(',');
    std::vector<QStringList> records;
    /// The line (from 1) each record starts on, for messages about it.
    std::vector<int> lines;
    /// "Line 14: a quoted value is never closed"; empty when the file was read.
    QString error;
    /// Of a Mixed file, the lines (from 1) that are not UTF-8 and were read
    /// as Windows-1252.
    std::vector<int> windows1252_lines{};

    bool ok() const { return error.isEmpty(); }
};

/// A record that two readings of one file give in different letters: where
/// it starts and its first value that differs, as each reading has it.
struct CsvDifference {
    int line = 0;
    QString first;
    QString second;
};

namespace CsvRead {

/// The text of the bytes: UTF-8 with or without a byte-order mark, UTF-16
/// with one (spreadsheets' "Unicode text"); bytes that are not valid UTF-8
/// are read as Windows-1252, the code page older spreadsheets save in. A
/// file that is not UTF-8 as a whole but has lines with letters beyond ASCII
/// that are (a UTF-8 file with a stray Windows-1252 byte, two files pasted
/// together) is Mixed: each line is read as UTF-8 where it is valid UTF-8,
/// and as Windows-1252 elsewhere, those lines' numbers put in `windows1252_lines`.
QString decode(const QByteArray &bytes, CsvTable::Encoding *encoding,
               std::vector<int> *windows1252_lines = nullptr);

/// Comma, semicolon or tab: whichever occurs most often in the first line,
/// outside quotes; a comma when none does.
QChar detect_delimiter(const QString &text);

/// The records of the text, by the CSV rules: a quoted value may hold the
/// delimiter, line breaks and doubled quotes; records end at CR LF, LF or
/// CR. Empty lines hold no record. The table's records and lines only; on a
/// fault, the error and no records.
CsvTable parse(const QString &text, QChar delimiter);

/// Decodes, finds the delimiter and parses.
CsvTable read(const QByteArray &bytes);

/// As read, with every byte read as Windows-1252: the other reading of a
/// Mixed file, for the user to choose when its UTF-8 lines were meant so.
CsvTable read_windows1252(const QByteArray &bytes);

/// The records whose letters differ between two readings of one file, in
/// file order; a record only one of them has counts as differing.
std::vector<CsvDifference> differences(const CsvTable &first, const CsvTable &second);

/// "UTF-8", "UTF-8 with byte-order mark", "UTF-16", "Windows-1252".
QString encoding_name(CsvTable::Encoding encoding);
/// "comma", "semicolon", "tab".
QString delimiter_name(QChar delimiter);

} // namespace CsvRead
