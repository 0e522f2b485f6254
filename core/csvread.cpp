/*
 * Turns the raw bytes of a CSV file into records of text fields, each record paired with the line
 * it starts on. Bytes are first decoded by byte-order mark or by trial, then the delimiter is
 * judged from the first line, then one pass over the text cuts out the fields. A second entry
 * point skips the trial and takes the bytes as Windows-1252, and two tables can be compared record
 * by record to show where such readings part. Nothing is kept between calls: results travel in the
 * returned table or through the caller's pointers.
 */
#include "core/csvread.h"

#include <QStringDecoder>

#include <algorithm>

#include <array>

namespace {

// Code points of bytes 0x80 to 0x9F in Windows-1252; from 0xA0 on the code
// page is Latin-1. The five bytes the code page leaves undefined are read as
// the control characters of the same number, as Windows itself reads them.
constexpr std::array<char16_t, 32> C1_ROW = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

// One byte gives exactly one QChar, so the text is sized up front and filled in place: 0x80 comes
// from the table as U+20AC, 0xE9 is past it and stays U+00E9. The cast to unsigned matters where
// char is signed, since 0x80 would otherwise compare as negative and miss the table.
QString decode_windows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? C1_ROW[byte - 0x80] : char16_t(byte));
    }
    return text;
}

bool starts_with(const QByteArray &bytes, const char *mark)
{
    return bytes.startsWith(QByteArray(mark));
}

QString line_error(int line, const char *what)
{
    return QStringLiteral("Line %1: %2").arg(line).arg(QLatin1String(what));
}

} // namespace

namespace CsvRead {

// Tries the byte-order marks first, then the whole text as UTF-8, then line by line. `encoding`
// must not be null, as every path writes it; `windows1252_lines` may be null and is written only
// when the result is Mixed.
QString decode(const QByteArray &bytes, CsvTable::Encoding *encoding,
               std::vector<int> *windows1252_lines)
{
    using Encoding = CsvTable::Encoding;
    const auto utf16 = [&](QStringConverter::Encoding order) {
        *encoding = Encoding::Utf16;
        QStringDecoder decoder(order, QStringConverter::Flag::Stateless);
        return QString(decoder(bytes.mid(2)));
    };
    if (starts_with(bytes, "\xEF\xBB\xBF")) {
        *encoding = Encoding::Utf8WithBom;
        return QString::fromUtf8(bytes.mid(3));
    }
    if (starts_with(bytes, "\xFF\xFE"))
        return utf16(QStringConverter::Utf16LE);
    if (starts_with(bytes, "\xFE\xFF"))
        return utf16(QStringConverter::Utf16BE);
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return text;
    }
    // Windows-1252 text is almost never valid UTF-8 once it holds one
    // accented letter, so a line that fails UTF-8 is the sign of it; but a
    // line beyond ASCII that reads as UTF-8 is UTF-8, and reading it as
    // Windows-1252 would garble every letter of it ("Café" as "CafÃ©").
    QString mixed;
    std::vector<int> legacy;
    bool utf8_letters = false;
    int line = 0;
    for (qsizetype start = 0; start < bytes.size(); ++line) {
        // Cutting at the line feed byte cannot split a UTF-8 character, whose bytes are all 0x80
        // or above when it takes more than one. The line feed stays with its piece, so the joined
        // pieces keep every line break.
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray piece = bytes.mid(start, end - start);
        QStringDecoder line_utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = line_utf8(piece);
        if (line_utf8.hasError()) {
            legacy.push_back(line + 1);
            mixed += decode_windows1252(piece);
        } else {
            // A pure ASCII line reads the same both ways and proves nothing; only a valid line
            // with a byte from 0x80 up speaks for UTF-8.
            utf8_letters = utf8_letters || std::any_of(piece.begin(), piece.end(),
                                                       [](char c) { return uchar(c) >= 0x80; });
            mixed += decoded;
        }
        start = end;
    }
    if (utf8_letters) {
        *encoding = Encoding::Mixed;
        if (windows1252_lines)
            *windows1252_lines = std::move(legacy);
        return mixed;
    }
    *encoding = Encoding::Windows1252;
    return decode_windows1252(bytes);
}

// Counts the candidates in the first line, outside quotes. A doubled quote flips the state twice
// and so leaves it as it was.
QChar detect_delimiter(const QString &text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semicolons;
        else if (c == QLatin1Char('\t'))
            ++tabs;
    }
    // A comma wins its ties with either rival, and a tab wins its tie with a semicolon: 2 commas
    // and 2 semicolons give a comma, 1 tab and 1 semicolon without commas give a tab.
    if (tabs > commas && tabs >= semicolons)
        return QLatin1Char('\t');
    if (semicolons > commas)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

CsvTable parse(const QString &text, QChar delimiter)
{
    CsvTable table;
    table.delimiter = delimiter;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    const QChar quote = QLatin1Char('"');
    const QChar cr = QLatin1Char('\r');
    const QChar lf = QLatin1Char('\n');
    qsizetype i = 0;
    int line = 1;
    int record_line = 1;
    QStringList record;
    // The second condition covers a text that ends in a delimiter: "a," leaves one field waiting
    // at the end, and one more round adds the empty last field.
    while (i < n || !record.isEmpty()) {
        QString field;
        if (i < n && p[i] == quote) {
            const int opened = line;
            ++i;
            bool closed = false;
            while (i < n) {
                // Up to the next quote at once: values of thousands of
                // keywords are common.
                qsizetype end = text.indexOf(quote, i);
                if (end < 0)
                    end = n;
                // A line break inside a value still counts as a line of the
                // file, so that later messages name the line an editor shows.
                for (qsizetype k = i; k < end; ++k) {
                    // CR LF counts once, at its CR. Looking back one character stays in bounds
                    // because the opening quote lies before `i`.
                    if (p[k] == cr || (p[k] == lf && p[k - 1] != cr))
                        ++line;
                }
                field += QStringView(p + i, end - i);
                i = end;
                if (i >= n)
                    break;
                // Two quotes in a row stand for one: "a""b" in quotes adds a, then a quote, then
                // goes round again for b.
                if (i + 1 < n && p[i + 1] == quote) {
                    field += quote;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            // An error returns a table without the records read so far, and names the line where
            // the quote opened, not the end of the text where it was noticed.
            if (!closed)
                return CsvTable{table.encoding,
                                delimiter,
                                {},
                                {},
                                line_error(opened, "a quoted value is never closed")};
            if (i < n && p[i] != delimiter && p[i] != cr && p[i] != lf)
                return CsvTable{table.encoding,
                                delimiter,
                                {},
                                {},
                                line_error(line, "text follows the closing quote of a value")};
        } else {
            // A quote inside an unquoted value is taken as it stands: where
            // the value ends is still plain.
            const qsizetype start = i;
            while (i < n && p[i] != delimiter && p[i] != cr && p[i] != lf)
                ++i;
            field = text.mid(start, i - start);
        }
        record << field;
        if (i < n && p[i] == delimiter) {
            ++i;
            continue;
        }
        // A blank line yields a single empty field and is dropped, while ",," is kept as three
        // empty fields. Both lists grow together, so an index into one fits the other.
        if (record.size() > 1 || !record.first().isEmpty()) {
            table.records.push_back(record);
            table.lines.push_back(record_line);
        }
        record.clear();
        if (i >= n)
            break;
        i += (p[i] == cr && i + 1 < n && p[i + 1] == lf) ? 2 : 1;
        ++line;
        record_line = line;
    }
    return table;
}

CsvTable read(const QByteArray &bytes)
{
    CsvTable::Encoding encoding = CsvTable::Encoding::Utf8;
    std::vector<int> windows1252_lines;
    const QString text = decode(bytes, &encoding, &windows1252_lines);
    CsvTable table = parse(text, detect_delimiter(text));
    // Set after parsing, because parse builds its table without knowing the encoding, also when it
    // returns an error.
    table.encoding = encoding;
    table.windows1252_lines = std::move(windows1252_lines);
    return table;
}

CsvTable read_windows1252(const QByteArray &bytes)
{
    const QString text = decode_windows1252(bytes);
    CsvTable table = parse(text, detect_delimiter(text));
    table.encoding = CsvTable::Encoding::Windows1252;
    return table;
}

// Pairs records by position, not by line number, and reports one entry per unequal pair with its
// first differing cell. A record that only one table has is compared with an empty one.
std::vector<CsvDifference> differences(const CsvTable &first, const CsvTable &second)
{
    std::vector<CsvDifference> found;
    const std::size_t count = std::max(first.records.size(), second.records.size());
    for (std::size_t at = 0; at < count; ++at) {
        const QStringList none;
        const QStringList &a = at < first.records.size() ? first.records[at] : none;
        const QStringList &b = at < second.records.size() ? second.records[at] : none;
        if (a == b)
            continue;
        CsvDifference difference;
        difference.line = at < first.lines.size() ? first.lines[at] : second.lines[at];
        for (qsizetype cell = 0; cell < std::max(a.size(), b.size()); ++cell) {
            // value() gives an empty string past the end, so records of different lengths can be
            // walked together.
            const QString left = a.value(cell);
            const QString right = b.value(cell);
            if (left != right) {
                difference.first = left;
                difference.second = right;
                break;
            }
        }
        found.push_back(difference);
    }
    return found;
}

QString encoding_name(CsvTable::Encoding encoding)
{
    switch (encoding) {
    case CsvTable::Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case CsvTable::Encoding::Utf8WithBom:
        return QStringLiteral("UTF-8 with byte-order mark");
    case CsvTable::Encoding::Utf16:
        return QStringLiteral("UTF-16");
    case CsvTable::Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case CsvTable::Encoding::Mixed:
        return QStringLiteral("UTF-8 and Windows-1252");
    }
    return QString();
}

QString delimiter_name(QChar delimiter)
{
    if (delimiter == QLatin1Char(';'))
        return QStringLiteral("semicolon");
    if (delimiter == QLatin1Char('\t'))
        return QStringLiteral("tab");
    return QStringLiteral("comma");
}

} // namespace CsvRead
