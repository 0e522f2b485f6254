#include "core/csvtext.h"

namespace CsvText {

QString field(const QString &value, QChar delimiter)
{
    const bool quoted = value.contains(delimiter) || value.contains(QLatin1Char('"')) ||
                        value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
                        (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!quoted)
        return value;
    QString written = value;
    written.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + written + QLatin1Char('"');
}

QString record(const QStringList &fields, QChar delimiter)
{
    QString line;
    qsizetype length = 2;
    for (const QString &f : fields)
        length += f.size() + 3;
    line.reserve(length);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        line += field(fields[i], delimiter);
    }
    return line + QLatin1String(RECORD_END);
}

QByteArray bytes(const QString &records)
{
    // Without a byte-order mark. Excel takes such a file for the system's
    // ANSI code page when it is opened by a double click, but the agencies'
    // uploaders read UTF-8 either way, and to every other reader (scripts,
    // Python's csv module, command-line tools, other uploaders) a mark is
    // three stray bytes glued to the first header name, so "Filename" is no
    // longer found. The files Tessarin writes carry no mark either.
    return records.toUtf8();
}

} // namespace CsvText
