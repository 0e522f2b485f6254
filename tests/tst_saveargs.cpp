#include "metadata/saveargs.h"

#include "metadata/jsonvalue.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList HEAD = {
    "-charset",      "filename=UTF8", "-overwrite_original", "-m",       "-P",        "-api",
    "NoMultiExif=1", "-charset",      "exiftool=UTF8",       "-charset", "iptc=UTF8",
};

QStringList fixed_lines(const QString &title, const QString &description)
{
    return HEAD + QStringList{
                      "-XPTitle=" + title,
                      "-IPTC:ObjectName=" + title,
                      "-XMP-dc:Title-x-default=" + title,
                      "-XPSubject=" + description,
                      "-IPTC:Caption-Abstract=" + description,
                      "-XMP-dc:Description-x-default=" + description,
                      "-IPTC:CodedCharacterSet=UTF8",
                      "-XMP-dc:Subject=",
                      "-XPKeywords=",
                      "-IPTC:Keywords=",
                  };
}

// Writes the argument file into the folder and runs the system ExifTool on it
// the way a save does; gives ExifTool's complaint when the run fails.
QString run_save(const QString &folder, const QStringList &lines)
{
    const QString args_path = QDir(folder).filePath("save.args");
    QFile args(args_path);
    if (!args.open(QIODevice::WriteOnly) ||
        args.write(SaveArguments::argument_file_bytes(lines)) < 0)
        return "cannot write " + args_path;
    args.close();
    QProcess exiftool;
    exiftool.start(system_exiftool(), {"-charset", "filename=UTF8", "-@", args_path});
    // No time limit: a busy machine may take long; the test runner's
    // watchdog catches a run that never ends.
    if (!exiftool.waitForFinished(-1))
        return "ExifTool did not run: " + exiftool.errorString();
    if (exiftool.exitStatus() != QProcess::NormalExit || exiftool.exitCode() != 0)
        return QString::fromUtf8(exiftool.readAllStandardError() +
                                 exiftool.readAllStandardOutput());
    return {};
}

// What the file holds now, read by the system ExifTool with group names.
std::optional<JsonValue> read_back(const QString &path)
{
    const std::optional<JsonValue> output =
        JsonValue::parse(run_system_exiftool({"-j", "-G1", "-a", path}).toUtf8());
    if (!output || !output->is_array() || output->items().empty() ||
        !output->items().front().is_object())
        return std::nullopt;
    return output->items().front();
}

QStringList texts(const JsonValue &record, const QString &key)
{
    const JsonValue *value = record.find(key);
    if (!value)
        return {};
    if (!value->is_array())
        return {value->text()};
    QStringList list;
    for (const JsonValue &item : value->items())
        list.append(item.text());
    return list;
}

QString text(const JsonValue &record, const QString &key)
{
    const JsonValue *value = record.find(key);
    return value ? value->text() : QString();
}

} // namespace

class TestSaveArguments final : public QObject
{
    Q_OBJECT
private slots:
    void parseTags_data();
    void parseTags();
    void linesWithoutTags();
    void linesWithTags();
    void tagsOnePerLine();
    void controlCharactersTakeCStringForm_data();
    void controlCharactersTakeCStringForm();
    void pathLine_data();
    void pathLine();
    void dollarAndAtInEscapedValuesUseEc();
    void fileBytes();
    void factsShapeTheLines();
    void withoutWindowsFieldsTheyAreCleared();
    void legacyBlockLines_data();
    void legacyBlockLines();
    void currentDigestIsRenewed();
    void writtenValue_data();
    void writtenValue();

    void savesValuesEndToEnd_data();
    void savesValuesEndToEnd();
    void savesAtAwkwardPaths_data();
    void savesAtAwkwardPaths();
};

void TestSaveArguments::parseTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("semicolon, comma") << "a; b, c" << QStringList{"a", "b", "c"};
    QTest::newRow("one per line") << "one\ntwo\nthree" << QStringList{"one", "two", "three"};
    QTest::newRow("empties dropped") << " a ,, ;\n b ;" << QStringList{"a", "b"};
    QTest::newRow("duplicates kept") << "b, a, b" << QStringList{"b", "a", "b"};
    QTest::newRow("inner spaces kept") << "  new  york " << QStringList{"new  york"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestSaveArguments::parseTags()
{
    QFETCH(QString, text);
    QTEST(SaveArguments::_parse_tags(text), "tags");
}

void TestSaveArguments::linesWithoutTags()
{
    const QStringList lines =
        SaveArguments::argument_lines(" \n My title \n", "\tDesc ", " , ;\n", "/photos/a.jpg");
    QCOMPARE(lines, fixed_lines("My title", "Desc") + QStringList{"/photos/a.jpg"});
    QCOMPARE(lines.size(), 22);

    const QStringList empty = SaveArguments::argument_lines("", "  ", "", "/photos/a.jpg");
    QCOMPARE(empty, fixed_lines("", "") + QStringList{"/photos/a.jpg"});
}

void TestSaveArguments::linesWithTags()
{
    const QStringList lines = SaveArguments::argument_lines("T", "D", "a; b, c", "/photos/a.jpg");
    const QStringList expected = fixed_lines("T", "D") + QStringList{
                                                             "-sep",
                                                             ", ",
                                                             "-XMP-dc:Subject=a, b, c",
                                                             "-IPTC:Keywords=a, b, c",
                                                             "-XPKeywords=a; b; c",
                                                             "/photos/a.jpg",
                                                         };
    QCOMPARE(lines, expected);
    QCOMPARE(lines.size(), 27);
}

void TestSaveArguments::tagsOnePerLine()
{
    const QStringList lines = SaveArguments::argument_lines("", "", "one\ntwo\n", "/a.jpg");
    QCOMPARE(lines.mid(23, 3), (QStringList{"-XMP-dc:Subject=one, two", "-IPTC:Keywords=one, two",
                                            "-XPKeywords=one; two"}));
}

void TestSaveArguments::controlCharactersTakeCStringForm_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("title_line");
    QTest::addColumn<QString>("keywords_line");
    QTest::newRow("line break") << "Line one\nLine two"
                                << ""
                                << "#[CSTR]-XPTitle=Line one\\nLine two"
                                << "";
    QTest::newRow("option after a line break") << "Holiday\n-delete_original!"
                                               << ""
                                               << "#[CSTR]-XPTitle=Holiday\\n-delete_original!"
                                               << "";
    QTest::newRow("option alone, trimmed") << "\n-delete_original!"
                                           << ""
                                           << "-XPTitle=-delete_original!"
                                           << "";
    QTest::newRow("backslash and quote") << "C:\\x \"q\"\r\n\tend"
                                         << ""
                                         << "#[CSTR]-XPTitle=C:\\\\x \\\"q\\\"\\r\\n\\tend"
                                         << "";
    QTest::newRow("no control, plain") << "C:\\x \"q\" $5 @me"
                                       << ""
                                       << "-XPTitle=C:\\x \"q\" $5 @me"
                                       << "";
    QTest::newRow("tab in a tag") << "T"
                                  << "a\tb, c"
                                  << "-XPTitle=T"
                                  << "#[CSTR]-XPKeywords=a\\tb; c";
}

void TestSaveArguments::controlCharactersTakeCStringForm()
{
    QFETCH(QString, title);
    QFETCH(QString, tags);
    QFETCH(QString, title_line);
    QFETCH(QString, keywords_line);
    const QStringList lines = SaveArguments::argument_lines(title, "D", tags, "/a.jpg");
    QCOMPARE(lines.size(), tags.isEmpty() ? 22 : 27);
    QCOMPARE(lines[11], title_line);
    QCOMPARE(lines[12], QString(title_line).replace("-XPTitle=", "-IPTC:ObjectName="));
    QCOMPARE(lines[13], QString(title_line).replace("-XPTitle=", "-XMP-dc:Title-x-default="));
    if (!tags.isEmpty())
        QCOMPARE(lines[25], keywords_line);
    // Every line of the file is one argument: nothing else starts a line.
    QCOMPARE(SaveArguments::argument_file_bytes(lines).count('\n'), lines.size());
}

void TestSaveArguments::pathLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "/photos/My Фото/-снимок 1.jpg"
                           << "/photos/My Фото/-снимок 1.jpg";
    QTest::newRow("windows") << "C:\\Photos\\a b.jpg"
                             << "C:\\Photos\\a b.jpg";
    QTest::newRow("trailing space is kept by ExifTool") << "/photos/a.jpg "
                                                        << "/photos/a.jpg ";
    QTest::newRow("line break") << "/photos/a\nb.jpg"
                                << "#[CSTR]/photos/a\\nb.jpg";
    QTest::newRow("leading space") << " a.jpg"
                                   << "#[CSTR] a.jpg";
    QTest::newRow("comment sign") << "#a.jpg"
                                  << "#[CSTR]#a.jpg";
    QTest::newRow("space before equals") << "-a =b.jpg"
                                         << "#[CSTR]-a =b.jpg";
    QTest::newRow("space after equals") << "-a= b.jpg"
                                        << "#[CSTR]-a= b.jpg";
    QTest::newRow("equals without spaces") << "-a=b.jpg"
                                           << "-a=b.jpg";
}

void TestSaveArguments::pathLine()
{
    QFETCH(QString, path);
    QTEST(SaveArguments::argument_lines("T", "D", "", path).constLast(), "line");
}

void TestSaveArguments::dollarAndAtInEscapedValuesUseEc()
{
    // ExifTool's C-string lines give "$" and "@" back with a backslash before
    // them, so such values go through "-ec", which unescapes every tag value.
    const QStringList lines =
        SaveArguments::argument_lines("C:\\Temp", "Mail:\nme@example.com", "a\\b", "/a\nb.jpg");
    const QStringList expected = HEAD + QStringList{
                                            "-ec",
                                            "-XPTitle=C:\\\\Temp",
                                            "-IPTC:ObjectName=C:\\\\Temp",
                                            "-XMP-dc:Title-x-default=C:\\\\Temp",
                                            "-XPSubject=Mail:\\nme@example.com",
                                            "-IPTC:Caption-Abstract=Mail:\\nme@example.com",
                                            "-XMP-dc:Description-x-default=Mail:\\nme@example.com",
                                            "-IPTC:CodedCharacterSet=UTF8",
                                            "-XMP-dc:Subject=",
                                            "-XPKeywords=",
                                            "-IPTC:Keywords=",
                                            "-sep",
                                            ", ",
                                            "-XMP-dc:Subject=a\\\\b",
                                            "-IPTC:Keywords=a\\\\b",
                                            "-XPKeywords=a\\\\b",
                                            "#[CSTR]/a\\nb.jpg",
                                        };
    QCOMPARE(lines, expected);
}

void TestSaveArguments::fileBytes()
{
#ifdef Q_OS_WIN
    const QByteArray expected = "-m\r\n, \r\n\xD0\x81\r\n";
#else
    const QByteArray expected = "-m\n, \n\xD0\x81\n";
#endif
    QCOMPARE(SaveArguments::argument_file_bytes({"-m", ", ", "Ё"}), expected);
    // The Windows fields take a character outside the Basic Multilingual Plane
    // as its two UTF-16 halves, so ExifTool stores the surrogate pair.
    const QByteArray halves = SaveArguments::argument_file_bytes(
        {"-XPKeywords=🌊", "#[CSTR]-XPTitle=a\\n🌊", "-XMP-dc:Subject=🌊"});
    QCOMPARE(QByteArray(halves).replace("\r\n", "\n").split('\n').mid(0, 3),
             (QList<QByteArray>{"-XPKeywords=\xED\xA0\xBC\xED\xBC\x8A",
                                "#[CSTR]-XPTitle=a\\n\xED\xA0\xBC\xED\xBC\x8A",
                                "-XMP-dc:Subject=\xF0\x9F\x8C\x8A"}));
}

void TestSaveArguments::factsShapeTheLines()
{
    ReadFacts facts;
    facts.legacy_iptc = true;
    facts.title_tags = {"XMP-photoshop:Headline", "IPTC:Headline", "IPTC:By-line",
                        "XMP-dc:Title-de\n-o\n/tmp/x.jpg"};
    facts.description_tags = {"XMP-dc:Description-fr", "XMP-dc:Description-=x"};
    const QStringList lines = SaveArguments::argument_lines("T", "D", "", "/a.jpg", facts);
    QCOMPARE(lines.mid(9, 10),
             (QStringList{"-charset", "iptc=Latin", "-tagsfromfile", "@", "-IPTC:all",
                          "--IPTC:ObjectName", "--IPTC:Caption-Abstract", "--IPTC:Keywords",
                          "--IPTC:Headline", "-XPTitle=T"}));
    // Only the names field extraction can give pass into a line.
    QCOMPARE(
        lines.mid(19, 8),
        (QStringList{"-IPTC:ObjectName=T", "-XMP-dc:Title-x-default=T", "-XMP-photoshop:Headline=T",
                     "-IPTC:Headline=T", "-XPSubject=D", "-IPTC:Caption-Abstract=D",
                     "-XMP-dc:Description-x-default=D", "-XMP-dc:Description-fr=D"}));
    QCOMPARE(lines.size(), 32);
}

void TestSaveArguments::withoutWindowsFieldsTheyAreCleared()
{
    const QStringList lines =
        SaveArguments::argument_lines("T", "D", "a, b", "/a.jpg", ReadFacts(), false);
    QVERIFY(lines.contains("-XPTitle="));
    QVERIFY(lines.contains("-XPSubject="));
    QVERIFY(lines.contains("-XPKeywords="));
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith("-XP") || line.endsWith('='), qPrintable(line));
    QVERIFY(lines.contains("-XMP-dc:Subject=a, b"));
}

void TestSaveArguments::legacyBlockLines_data()
{
    QTest::addColumn<QStringList>("unconvertible");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("block");
    const QStringList unknown{"IPTC:IPTC_ApplicationRecord_209", "IPTC:IPTC_FotoStation_10"};
    QTest::newRow("convertible block, any text") << QStringList() << "Ёлка"
                                                 << ""
                                                 << "converted";
    QTest::newRow("unconvertible datasets, text fits the code page")
        << unknown << "Crème brûlée € – “ok”"
        << "Köln, Zoë"
        << "kept";
    QTest::newRow("unconvertible datasets, title does not fit") << unknown << "Ёлка"
                                                                << ""
                                                                << "rebuilt";
    QTest::newRow("unconvertible datasets, one tag does not fit") << unknown << "Café"
                                                                  << "Köln, 🌊"
                                                                  << "rebuilt";
}

void TestSaveArguments::legacyBlockLines()
{
    QFETCH(QStringList, unconvertible);
    QFETCH(QString, title);
    QFETCH(QString, tags);
    QFETCH(QString, block);
    ReadFacts facts;
    facts.legacy_iptc = true;
    facts.unconvertible_iptc = unconvertible;
    const QStringList lines = SaveArguments::argument_lines(title, "D", tags, "/a.jpg", facts);
    const QString warning = SaveArguments::save_warning(title, "D", tags, facts);

    // The block is read, and a kept block written, in its code page.
    QCOMPARE(lines.mid(9, 2), (QStringList{"-charset", "iptc=Latin"}));
    const qsizetype copy = lines.indexOf("-tagsfromfile");
    const qsizetype deleted = lines.indexOf("-IPTC:all=");
    const bool marked = lines.contains("-IPTC:CodedCharacterSet=UTF8");
    if (block == QLatin1String("kept")) {
        QVERIFY(copy < 0 && deleted < 0 && !marked);
        QVERIFY(warning.isEmpty());
    } else if (block == QLatin1String("converted")) {
        QVERIFY(copy == 11 && deleted < 0 && marked);
        QVERIFY(warning.isEmpty());
    } else {
        // Deleted before the copy, so that the datasets it cannot carry go.
        QVERIFY(deleted == 11 && copy == 12 && marked);
        QVERIFY2(warning.contains("IPTC_ApplicationRecord_209, IPTC_FotoStation_10") &&
                     !warning.contains("IPTC:"),
                 qPrintable(warning));
    }
    QCOMPARE(lines.constLast(), QStringLiteral("/a.jpg"));
}

void TestSaveArguments::currentDigestIsRenewed()
{
    ReadFacts facts;
    const auto digest_lines = [&facts] {
        return SaveArguments::argument_lines("T", "D", "k", "/a.jpg", facts)
            .filter(QStringLiteral("IPTCDigest"));
    };
    QCOMPARE(digest_lines(), QStringList());
    facts.iptc_digest_current = true;
    QCOMPARE(digest_lines(), QStringList{"-Photoshop:IPTCDigest=new"});
}

void TestSaveArguments::writtenValue_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written");
    QTest::newRow("carriage return kept") << "Line one\nLine two"
                                          << "Line one\rLine two"
                                          << "Line one\rLine two";
    QTest::newRow("CR LF kept") << "a\nb\n"
                                << "a\r\nb"
                                << "a\r\nb";
    QTest::newRow("edited") << "Line one"
                            << "Line one\rLine two"
                            << "Line one";
    QTest::newRow("cleared") << ""
                             << "old"
                             << "";
    QTest::newRow("nothing read") << "typed"
                                  << ""
                                  << "typed";
}

void TestSaveArguments::writtenValue()
{
    QFETCH(QString, shown);
    QFETCH(QString, read);
    QTEST(SaveArguments::written_value(shown, read), "written");
}

void TestSaveArguments::savesValuesEndToEnd_data()
{
    QTest::addColumn<QString>("title_text");
    QTest::addColumn<QString>("description_text");
    QTest::addColumn<QString>("tags_text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("multi-line title") << "First line\nSecond line"
                                      << "Desc"
                                      << ""
                                      << "First line\nSecond line"
                                      << "Desc" << QStringList{};
    QTest::newRow("option after a line break") << "Holiday\n-delete_original!"
                                               << "D"
                                               << ""
                                               << "Holiday\n-delete_original!"
                                               << "D" << QStringList{};
    QTest::newRow("option alone") << "\n-delete_original!"
                                  << "\n-delete_original!\n"
                                  << "-delete_original!"
                                  << "-delete_original!"
                                  << "-delete_original!" << QStringList{"-delete_original!"};
    QTest::newRow("quotes and backslashes over lines") << "Say \"hi\"\nC:\\new\\"
                                                       << "Tab\there"
                                                       << ""
                                                       << "Say \"hi\"\nC:\\new\\"
                                                       << "Tab\there" << QStringList{};
    QTest::newRow("dollar and at over lines")
        << "C:\\Temp $HOME"
        << "Mail me@example.com\nPrice: $5\tnet"
        << "a@b, $c"
        << "C:\\Temp $HOME"
        << "Mail me@example.com\nPrice: $5\tnet" << QStringList{"a@b", "$c"};
    QTest::newRow("semicolon tags") << "Тест"
                                    << ""
                                    << "a; b, c"
                                    << "Тест"
                                    << "" << QStringList{"a", "b", "c"};
}

void TestSaveArguments::savesValuesEndToEnd()
{
    QFETCH(QString, title_text);
    QFETCH(QString, description_text);
    QFETCH(QString, tags_text);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QStringList, tags);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString photo = folder.filePath("photo.jpg");
    QVERIFY(write_test_image(photo));
    // A backup of the photo that an injected "-delete_original!" would remove.
    QFile bait(folder.filePath("photo.jpg_original"));
    QVERIFY(bait.open(QIODevice::WriteOnly) && bait.write("bait") == 4);
    bait.close();

    const QString failure =
        run_save(folder.path(),
                 SaveArguments::argument_lines(title_text, description_text, tags_text, photo));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"photo.jpg", "photo.jpg_original", "save.args"}));
    QVERIFY(bait.open(QIODevice::ReadOnly));
    QCOMPARE(bait.readAll(), QByteArray("bait"));

    const std::optional<JsonValue> record = read_back(photo);
    QVERIFY(record);
    QCOMPARE(text(*record, "IFD0:XPTitle"), title);
    QCOMPARE(text(*record, "IPTC:ObjectName"), title);
    QCOMPARE(text(*record, "XMP-dc:Title"), title);
    QCOMPARE(text(*record, "IFD0:XPSubject"), description);
    QCOMPARE(text(*record, "IPTC:Caption-Abstract"), description);
    QCOMPARE(text(*record, "XMP-dc:Description"), description);
    QCOMPARE(texts(*record, "IPTC:Keywords"), tags);
    QCOMPARE(texts(*record, "XMP-dc:Subject"), tags);
    QCOMPARE(text(*record, "IFD0:XPKeywords"), tags.join("; "));
}

void TestSaveArguments::savesAtAwkwardPaths_data()
{
    QTest::addColumn<QString>("relative_path");
    QTest::newRow("spaces, Cyrillic, leading dash") << "My Фото/-снимок 1.jpg";
    QTest::newRow("line break") << "line\nbreak.jpg";
    QTest::newRow("tab") << "tab\there.jpg";
    QTest::newRow("trailing space") << "trailing.jpg ";
}

void TestSaveArguments::savesAtAwkwardPaths()
{
    QFETCH(QString, relative_path);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString photo = folder.filePath(relative_path);
    QVERIFY(QDir().mkpath(QFileInfo(photo).absolutePath()));
    const QString plain = folder.filePath("plain.jpg");
    QVERIFY(write_test_image(plain));
    QVERIFY(QFile::rename(plain, photo));

    const QString failure =
        run_save(folder.path(), SaveArguments::argument_lines("Saved", "", "k", photo));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const std::optional<JsonValue> record = read_back(photo);
    QVERIFY(record);
    QCOMPARE(text(*record, "XMP-dc:Title"), QStringLiteral("Saved"));
    QCOMPARE(texts(*record, "IPTC:Keywords"), QStringList{"k"});
}

QTEST_GUILESS_MAIN(TestSaveArguments)
#include "tst_saveargs.moc"
