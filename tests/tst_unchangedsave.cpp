// Save leaves alone every file that already holds what its row shows: a
// second Save touches nothing and runs no ExifTool, a file changed by another
// program gets the row's values back, and the reading keeps exactly what the
// check before a write would read.
#include "app/tessarinwindow.h"
#include "core/rowdata.h"
#include "metadata/exiftoolreader.h"
#include "metadata/jsonvalue.h"
#include "metadata/unchangedcheck.h"
#include "support/fixturewriter.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <future>
#include <vector>

namespace {
// What shows that a file was written: ExifTool replaces it with a new file,
// which has an inode of its own, and sets its modification time.
struct FileState {
    ino_t inode = 0;
    timespec modified = {};
    QByteArray bytes;
    bool operator==(const FileState &other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
    }
};

FileState state_of(const QString &path)
{
    FileState state;
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        state.inode = info.st_ino;
        state.modified = info.st_mtim;
    }
    state.bytes = bytes_of(path);
    return state;
}

// A record's fields and values as text, "SourceFile" and the file type left
// out, in sorted order (the check takes a record as a set of fields), so two
// records compare whole.
QStringList fields_of(const ExifRecord &record)
{
    const std::function<QString(const JsonValue &)> text = [&text](const JsonValue &value) {
        if (value.is_array()) {
            QStringList items;
            for (const JsonValue &item : value.items())
                items << text(item);
            return QLatin1Char('[') + items.join(QLatin1Char('|')) + QLatin1Char(']');
        }
        return value.text() + (value.is_number() ? QStringLiteral("#") : QString());
    };
    QStringList fields;
    for (const JsonMember &member : record.members()) {
        if (member.key != QLatin1String("SourceFile") &&
            member.key != QLatin1String("File:FileType"))
            fields << member.key + QLatin1Char('=') + text(member.value);
    }
    fields.sort();
    return fields;
}
} // namespace

class TestUnchangedSave final : public QObject
{
    Q_OBJECT

private slots:
    void secondSaveTouchesNoFile();
    void savedFilesNeedNoExifToolUntilChanged();
    void readingFindsWhatTheCheckWouldRead();
};

void TestUnchangedSave::secondSaveTouchesNoFile()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    for (const char *suffix : {"jpg", "png", "tif", "webp"})
        paths << photos.filePath(QStringLiteral("photo.") + QLatin1String(suffix));
    FixtureWriter fixtures;
    fixtures.add(paths, {"-XMP-dc:Title-de=Sommer", "-XMP-photoshop:Headline=Kopf"});
    const QString failed = fixtures.write();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));
    for (int i = 0; i < int(window.rows().size()); ++i) {
        const RowWidgets &row = window.ui().table->show_row(i);
        row.title->setPlainText(QStringLiteral("Été"));
        row.description->setPlainText(QStringLiteral("Zwei\nZeilen"));
        row.tags->setPlainText(QStringLiteral("eins, zwei"));
    }
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    std::vector<FileState> first;
    for (const QString &path : paths)
        first.push_back(state_of(path));

    messages.clear();
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    for (int i = 0; i < paths.size(); ++i)
        QVERIFY2(state_of(paths[i]) == first[std::size_t(i)], qPrintable(paths[i]));

    // One edit is written, and only to its own file.
    window.ui().table->show_row(1).tags->setPlainText(QStringLiteral("eins, drei"));
    save_and_wait(window);
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(state_of(paths[i]) == first[std::size_t(i)], i != 1);
}

void TestUnchangedSave::savedFilesNeedNoExifToolUntilChanged()
{
    // The system ExifTool behind a wrapper that notes every start.
    TempAppDir app_dir;
    const QString calls = app_dir.note_exiftool_starts();
    const auto starts = [&calls] { return bytes_of(calls).count('\n'); };
    QTemporaryDir photos;
    const QStringList paths{photos.filePath(QStringLiteral("a.jpg")),
                            photos.filePath(QStringLiteral("b.jpg"))};
    for (const QString &path : paths)
        QVERIFY(write_test_image(path));

    TessarinWindow window;
    QStringList messages;
    // A file changed outside is put back to what its row shows.
    QStringList asked;
    answer_boxes(window, QStringLiteral("Overwrite"), asked, messages);
    // The start-up search runs ExifTool off the interface thread: its runs
    // must not fall between two counts.
    wait_for_exiftool_check(window);
    add_files_and_wait(window, paths);
    for (int i = 0; i < int(window.rows().size()); ++i)
        window.ui().table->show_row(i).title->setPlainText(QStringLiteral("Gesehen"));
    save_and_wait(window);
    const FileState saved_b = state_of(paths[1]);

    // Nothing changed: no file is touched and ExifTool is not even looked for.
    const qsizetype after_first = starts();
    save_and_wait(window);
    QCOMPARE(starts(), after_first);

    // Another program changes one file: asked, the next Save puts the row's
    // value back into it (through the session kept from before), and still
    // leaves the other one alone.
    run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Anders", paths[0]});
    save_and_wait(window);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(run_system_exiftool({"-s3", "-XMP-dc:Title", paths[0]}).trimmed(),
             QStringLiteral("Gesehen"));
    QVERIFY(state_of(paths[1]) == saved_b);
    QCOMPARE(messages, QStringList(3, QStringLiteral("Save|Metadata saved successfully.")));

    // A window that never saved these files knows from their reading that
    // they hold its values: its Save runs no ExifTool and touches nothing.
    TessarinWindow fresh;
    answer_boxes(fresh, QStringLiteral("Overwrite"), asked, messages);
    wait_for_exiftool_check(fresh);
    add_files_and_wait(fresh, paths);
    const FileState before_a = state_of(paths[0]);
    const qsizetype after_reading = starts();
    save_and_wait(fresh);
    QCOMPARE(starts(), after_reading);
    QVERIFY(state_of(paths[0]) == before_a);
    QVERIFY(state_of(paths[1]) == saved_b);

    // Changed by another program after the reading, a file is asked about
    // again, and gets the value its row shows back.
    run_system_exiftool({"-overwrite_original", "-XMP-dc:Title=Anders", paths[0]});
    save_and_wait(fresh);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(run_system_exiftool({"-s3", "-XMP-dc:Title", paths[0]}).trimmed(),
             QStringLiteral("Gesehen"));
    QVERIFY(state_of(paths[1]) == saved_b);
}

void TestUnchangedSave::readingFindsWhatTheCheckWouldRead()
{
    // The reading's first run stands in for the read before a write, so what
    // it keeps of a file must be exactly what that read gives.
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    FixtureWriter fixtures;
    QStringList paths = fixtures.add_described(photos.path());
    const QString headline = photos.filePath(QStringLiteral("headline.jpg"));
    fixtures.add({headline}, {"-XMP-photoshop:Headline=Kopf", "-IPTC:Headline=Kopf",
                              "-XMP-dc:Description-fr=Deux", "-IPTC:Keywords=a", "-IPTC:Keywords=b",
                              "-XPKeywords=a;b", "-IFD1:XPTitle=Vorschau"});
    const QString failed = fixtures.write();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QString bare = photos.filePath(QStringLiteral("bare.png"));
    QVERIFY(write_test_image(bare));
    paths << headline << bare;

    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(window.rows().size(), std::size_t(paths.size()));
    // Each file's check read is a run of its own; they all start at once.
    std::vector<std::future<QString>> checks;
    for (const RowData &row : window.rows()) {
        QVERIFY2(row.facts.held_known, qPrintable(row.path));
        checks.push_back(std::async(std::launch::async, run_system_exiftool,
                                    UnchangedCheck::read_arguments(row.facts, row.path)));
    }
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const ExifRecord checked = ExifToolReader::_parse_exiftool_json(checks[i].get());
        QVERIFY2(checked.find(QStringLiteral("SourceFile")), qPrintable(window.rows()[i].path));
        QCOMPARE(fields_of(window.rows()[i].facts.held), fields_of(checked));
    }
}

QTEST_MAIN(TestUnchangedSave)
#include "tst_unchangedsave.moc"
