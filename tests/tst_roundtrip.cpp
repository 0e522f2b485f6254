// Files carrying what other programs write, opened and saved without an edit:
// every tag the save does not write must read back exactly as before, and the
// written ones must hold what the rows showed. Also the rows that must not be
// written at all, and paths a Windows code page cannot carry.
#include "app/tessarinwindow.h"
#include "metadata/exifvalues.h"
#include "metadata/jsonvalue.h"
#include "metadata/processlauncher.h"
#include "metadata/saveargs.h"
#include "support/fixturewriter.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QTest>

namespace {

using Snapshot = QMap<QString, QString>;

// One value as comparable text: strings as the file holds them, lists item by
// item, numbers as ExifTool printed them.
QString flat(const JsonValue &value)
{
    // Calls itself for list items and object members, so nested values of any depth end up as one
    // string that can be compared with ==.
    switch (value.type()) {
    case JsonValue::Type::String:
        return ExifValues::decoded_text(value.text());
    case JsonValue::Type::Array: {
        QStringList items;
        for (const JsonValue &item : value.items())
            items << flat(item);
        // The separator is a control character rather than a comma, so the single keyword "a, b"
        // and the two keywords "a" and "b" give different texts. The save test joins its expected
        // tags with the same character; the two must change together.
        return items.join(QChar(0x1F));
    }
    case JsonValue::Type::Object: {
        QStringList members;
        for (const JsonMember &member : value.members())
            members << member.key + QLatin1Char('=') + flat(member.value);
        return QLatin1Char('{') + members.join(QChar(0x1F)) + QLatin1Char('}');
    }
    // A boolean adds 1 or 0 to its text, which keeps true and false apart whatever text() gives
    // for them.
    default:
        return value.text() + (value.is_bool() ? QString::number(value.bool_value()) : QString());
    }
}

// Every tag of each file, each group apart, binary data as its bytes and text
// as its letters whatever its character set; in the files' order, from one
// ExifTool run for them all.
QList<Snapshot> snapshots(const QStringList &paths)
{
    // With -G1 each key carries its exact group, such as IFD0:XPTitle or IPTC:ObjectName, so
    // copies of a value in different blocks are compared separately. The key lists in may_change()
    // and in the save test rely on these names.
    const QString out =
        run_system_exiftool(QStringList{"-j", "-G1", "-a", "-b", "-api", ExifValues::OUTPUT_FILTER,
                                        "-charset", "iptc=UTF8"} +
                            paths);
    // Sized before parsing, so a caller can index the result by path even when the output is
    // unusable. A file without a record keeps an empty snapshot.
    QList<Snapshot> tags(paths.size());
    const std::optional<JsonValue> parsed = JsonValue::parse(out.toUtf8());
    if (!parsed || !parsed->is_array())
        return tags;
    for (const JsonValue &record : parsed->items()) {
        const JsonValue *file = record.find(QStringLiteral("SourceFile"));
        // Records are matched by the path they name, not by position, so a skipped file cannot
        // shift the others. The path must be spelled as it was passed to ExifTool; otherwise the
        // index is -1 and the record is dropped.
        const qsizetype index = file ? paths.indexOf(file->text()) : -1;
        if (index < 0)
            continue;
        for (const JsonMember &member : record.members())
            tags[index].insert(member.key, flat(member.value));
    }
    return tags;
}

// Taking the front is fine even after a failed read, since one path always gives one entry,
// possibly empty.
Snapshot snapshot(const QString &path)
{
    return snapshots({path}).front();
}

// What a save may change besides the fields it writes: the file system's own
// details, values ExifTool derives from others, the IPTC marker and record
// versions, the digests of the IPTC block, XMP's note of its writer and where
// the thumbnail now starts; and, in a file that had no EXIF block, the entries
// every new one starts with.
bool may_change(const QString &key, const Snapshot &before)
{
    // ExifTool reports the byte order only for a file with an EXIF block, so this key tells
    // whether there was one before the save. Without it, new IFD0 and ExifIFD entries are
    // accepted. The camera JPEG has EXIF from the start, so a new entry there counts as a change.
    const bool had_exif = before.contains("File:ExifByteOrder");
    if (!had_exif && (key.startsWith("IFD0:") || key.startsWith("ExifIFD:")) &&
        !before.contains(key))
        return true;
    // The prefixes excuse whole groups, while the keys are exact: any other tag in the Photoshop,
    // File or IFD1 groups must still read back unchanged. Adding an entry here weakens the save
    // test for all fixtures.
    static const QStringList prefixes = {"System:", "Composite:", "ExifTool:"};
    static const QStringList keys = {"SourceFile",
                                     "IPTC:CodedCharacterSet",
                                     "IPTC:EnvelopeRecordVersion",
                                     "IPTC:ApplicationRecordVersion",
                                     "XMP-x:XMPToolkit",
                                     "Photoshop:IPTCDigest",
                                     "File:CurrentIPTCDigest",
                                     "File:ExifByteOrder",
                                     "IFD1:ThumbnailOffset"};
    return keys.contains(key) || std::any_of(prefixes.begin(), prefixes.end(),
                                             [&](const QString &p) { return key.startsWith(p); });
}

QString line_feeds(QString text)
{
    // The pair has to go first. With the steps swapped, "a\r\nb" would become "a\n\nb", with a
    // line too many.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
}

// Writes each file's lines (ExifTool arguments) into it, all in one ExifTool
// run with a command per file; gives that run's output.
QString write_with_exiftool(const QStringList &paths, const QList<QByteArray> &lines)
{
    // The folder is deleted when the function returns, by which time ExifTool has finished with
    // the argument file in it.
    QTemporaryDir folder;
    QFile args(folder.filePath("fixture.args"));
    // The empty output holds no "updated" line, so the caller's count fails instead of the test
    // going on with bare images.
    if (!args.open(QIODevice::WriteOnly))
        return {};
    // An argument file holds one argument per line, and -execute ends one command. Options such as
    // -charset therefore apply to a single file: the first fixture can write Latin IPTC and the
    // second UTF-8. Needs one entry in lines for each path.
    for (int i = 0; i < paths.size(); ++i)
        args.write("-overwrite_original\n" + lines[i] + "\n" + paths[i].toUtf8() + "\n-execute\n");
    // Closing flushes the buffer; ExifTool, a process of its own, could otherwise read a shortened
    // file.
    args.close();
    return run_system_exiftool({"-@", args.fileName()});
}

struct Fixture {
    // A plain C string, as QVERIFY2 takes it directly as the failure message.
    const char *name;
    QByteArray exiftool_lines; ///< what another program wrote, as ExifTool arguments
    ShownValues shown;         ///< what the row must show
    // Tags outside the nine a save normally writes. They are exempt from the "unchanged" check and
    // must hold the shown title or description instead.
    QStringList also_written;  ///< fields the title or description came from
};

// Also puts a colour profile and a thumbnail into the work folder. The camera fixture's lines name
// these files by path, so the folder must still exist when ExifTool runs.
QList<Fixture> fixtures(const QString &work)
{
    const QString icc = work + "/profile.icc";
    QFile profile(icc);
    if (profile.open(QIODevice::WriteOnly))
        profile.write(QColorSpace(QColorSpace::SRgb).iccProfile());
    profile.close();
    const QString thumb = work + "/thumb.jpg";
    write_test_image(thumb, 16, 12);
    // The order matters: the carriage-return entry is looked up by its index, 9, so new entries
    // belong after it. Its #[CSTR] prefix makes ExifTool turn the written \r into a real carriage
    // return. In the surrogate entry, the bytes ED A0 BC and ED BC 8A are the halves D83C and DF0A
    // encoded one by one; together they stand for U+1F30A, which the XMP keyword holds in its
    // proper four bytes.
    return {
        {"legacy IPTC",
         "-charset\niptc=Latin\n-IPTC:ObjectName=Café\n-IPTC:Caption-Abstract=Crème brûlée\n"
         "-IPTC:Keywords=Über\n-IPTC:Keywords=Zürich\n-IPTC:By-line=José\n-IPTC:City=Zürich\n"
         "-IPTC:CopyrightNotice=© Anaïs",
         {"Café", "Crème brûlée", {"Über", "Zürich"}},
         {}},
        {"UTF-8 IPTC without a marker",
         "-charset\niptc=UTF8\n-IPTC:ObjectName=Ёлка\n-IPTC:By-line=Jürgen",
         {"Ёлка", "", {}},
         {}},
        {"three languages",
         "-XMP-dc:Title-x-default=Mountain\n-XMP-dc:Title-de=Berg\n-XMP-dc:Title-fr=Montagne\n"
         "-XMP-dc:Description-x-default=View\n-XMP-dc:Description-fr=Vue",
         {"Mountain", "View", {}},
         {}},
        {"one other language alone",
         "-XMP-dc:Title-de=Berg\n-XMP-dc:Description-fr=Vue",
         {"Berg", "Vue", {}},
         {"XMP-dc:Title-de", "XMP-dc:Description-fr"}},
        {"truth words",
         "-XMP-dc:Title=FALSE\n-XMP-dc:Subject=True\n-IPTC:Keywords=True",
         {"FALSE", "", {"True"}},
         {}},
        {"odd numbers",
         "-XMP-dc:Title=-0\n-XMP-dc:Description=1e999\n-XMP-dc:Subject=-0",
         {"-0", "1e999", {"-0"}},
         {}},
        {"typographic spaces",
         "-XMP-dc:Description=Prix\u00A0: 50\u202F€, co\u00ADpain",
         {"", "Prix\u00A0: 50\u202F€, co\u00ADpain", {}},
         {}},
        {"headline without a title",
         "-XMP-photoshop:Headline=Breaking news\n-IPTC:Headline=Breaking news",
         {"Breaking news", "", {}},
         {"XMP-photoshop:Headline", "IPTC:Headline"}},
        {"Windows keywords with a surrogate pair",
         "-XPKeywords=sea \xED\xA0\xBC\xED\xBC\x8A; sun\n-XMP-dc:Subject=sea \xF0\x9F\x8C\x8A\n"
         "-XMP-dc:Subject=sun",
         {"", "", {"sea 🌊", "sun"}},
         {}},
        {"carriage returns in an IPTC caption",
         "#[CSTR]-IPTC:Caption-Abstract=Line one\\rLine two",
         {"", "Line one\nLine two", {}},
         {}},
        {"camera JPEG",
         "-Make=Canon\n-Model=EOS 5D\n-Orientation#=6\n-DateTimeOriginal=2024:05:01 10:20:30\n"
         "-CreateDate=2024:05:01 10:20:30\n-GPSLatitude=48.8584\n-GPSLatitudeRef=N\n"
         "-GPSLongitude=2.2945\n-GPSLongitudeRef=E\n-Artist=Ana Lópes\n-Copyright=© 2024 Ana\n"
         "-XMP-xmp:Rating=4\n-XMP-photoshop:City=Paris\n-XMP-dc:Creator=Ana\n"
         "-ThumbnailImage<=" +
             thumb.toUtf8() + "\n-ICC_Profile<=" + icc.toUtf8() +
             "\n-XMP-dc:Title=Eiffel\n-XMP-dc:Description=Tower at dusk\n"
             "-XMP-dc:Subject=paris\n-XMP-dc:Subject=night\n-IPTC:CodedCharacterSet=UTF8\n"
             "-IPTC:ObjectName=Eiffel\n-IPTC:Keywords=paris\n-IPTC:Keywords=night\n"
             "-XPTitle=Eiffel",
         {"Eiffel", "Tower at dusk", {"paris", "night"}},
         {}},
    };
}

} // namespace

// Each test follows the same path: prepare files without the program, load them into a window,
// save, then read the files back with ExifTool or byte by byte. The tests share no members; each
// has its own application folder, pictures and window. Messages are collected as "title|text", so
// one string comparison covers both parts.
class TestRoundTrip final : public QObject
{
    Q_OBJECT
private slots:
    void saveWithoutEditKeepsEverythingElse();
    void unreadFileIsLeftAlone();
    void folderInPlaceOfFileIsLeftAlone();
    void nonAsciiPathUnderWindowsCodePage();
    void exifTooLargeSavesWithoutWindowsFields();
    void clearedOrChangedTitleStays();
};

// Takes a snapshot of all files before and after one save, then splits the tags in three: those
// the save writes must hold the shown values, those in may_change() are skipped, and all others
// must be equal. All fixtures go through together, so file i, row i and table entry i belong to
// each other throughout.
void TestRoundTrip::saveWithoutEditKeepsEverythingElse()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir work;
    const QList<Fixture> table = fixtures(work.path());
    QStringList paths;
    QList<QByteArray> lines;
    for (int i = 0; i < table.size(); ++i) {
        paths << work.filePath(QStringLiteral("f%1.jpg").arg(i));
        QVERIFY(write_test_image(paths.last(), 96, 64));
        lines << table[i].exiftool_lines;
    }
    const QString written_out = write_with_exiftool(paths, lines);
    QVERIFY2(!written_out.contains("weren't updated"), qPrintable(written_out));
    // Counts one success line per fixture, since each command reports on its own. The run of
    // spaces is part of the match, so that "11 image files updated" would not count as a 1.
    QCOMPARE(written_out.count("    1 image files updated"), table.size());
    const QList<Snapshot> before = snapshots(paths);
    // Stops at a file that gave no record, naming the fixture, before an empty snapshot is used as
    // the reference.
    for (int i = 0; i < table.size(); ++i)
        QVERIFY2(!before[i].isEmpty(), table[i].name);

    TessarinWindow window;
    QStringList messages;
    // Collecting starts before the files are added, so the check for a single message after the
    // save also proves that loading them raised none.
    collect_messages(messages, &window);
    add_files_and_wait(window, paths);
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        const ShownValues shown = shown_in(rows[i]);
        // An unread row is left out of a save, so its file would pass the comparison below without
        // having been tested.
        QVERIFY2(!rows[i].facts.unread, table[i].name);
        QVERIFY2(shown.title == table[i].shown.title, table[i].name);
        QVERIFY2(shown.description == table[i].shown.description, table[i].name);
        QVERIFY2(shown.tags == table[i].shown.tags, table[i].name);
    }

    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});

    // The nine fields a save fills: title, description and keywords, each in Windows, IPTC and XMP
    // form. They are left out of the comparison and checked by value through holds() instead.
    const QStringList written = {"IFD0:XPTitle",    "IFD0:XPSubject",        "IFD0:XPKeywords",
                                 "IPTC:ObjectName", "IPTC:Caption-Abstract", "IPTC:Keywords",
                                 "XMP-dc:Title",    "XMP-dc:Description",    "XMP-dc:Subject"};
    const QList<Snapshot> saved = snapshots(paths);
    for (int i = 0; i < table.size(); ++i) {
        const QByteArray name = table[i].name;
        const ShownValues shown = table[i].shown;
        const Snapshot &after = saved[i];
        // Keys from both sides are needed: those from before reveal a tag that got lost, those
        // from after one that was added. A missing key reads as an empty string, so a lost City
        // shows up as "was Paris, now" nothing.
        QStringList keys = before[i].keys() + after.keys();
        keys.removeDuplicates();
        for (const QString &key : keys) {
            if (written.contains(key) || table[i].also_written.contains(key) ||
                may_change(key, before[i]))
                continue;
            QVERIFY2(before[i].value(key) == after.value(key),
                     name + ": " + key.toUtf8() + " was " + before[i].value(key).toUtf8() +
                         ", now " + after.value(key).toUtf8());
        }
        // Line ends are made equal first, because a field may keep its carriage returns while the
        // row shows line feeds. A failing QVERIFY2 leaves only this lambda, so the calls that
        // follow still run.
        const auto holds = [&](const QString &key, const QString &value) {
            QVERIFY2(line_feeds(after.value(key)) == value,
                     name + ": " + key.toUtf8() + " holds " + after.value(key).toUtf8());
        };
        // Joined the way flat() joins a list. A single tag equals the plain string ExifTool prints
        // for it, and an empty list equals a tag that is not there.
        const QString tag_list = shown.tags.join(QChar(0x1F));
        holds("XMP-dc:Title", shown.title);
        holds("IPTC:ObjectName", shown.title);
        holds("IFD0:XPTitle", shown.title);
        holds("XMP-dc:Description", shown.description);
        holds("IPTC:Caption-Abstract", shown.description);
        holds("IFD0:XPSubject", shown.description);
        holds("XMP-dc:Subject", tag_list);
        holds("IPTC:Keywords", tag_list);
        // The Windows field is one string, not a list: the camera fixture gives "paris; night".
        holds("IFD0:XPKeywords", shown.tags.join("; "));
        // The key's name decides which text is expected. For the fixture with one other language
        // alone, Title-de must hold "Berg" and Description-fr "Vue".
        for (const QString &key : table[i].also_written)
            holds(key, key.contains("Title") || key.contains("Headline") ? shown.title
                                                                         : shown.description);
        // The languages the row did not show stay as they were.
        for (const QString &key : before[i].keys()) {
            // The main loop skips keys in also_written, but this one does not: a language tag that
            // supplied the shown text must also keep its value when nothing was edited.
            if (key.startsWith("XMP-dc:Title-") || key.startsWith("XMP-dc:Description-"))
                QCOMPARE(after.value(key), before[i].value(key));
        }
    }
    // A caption kept with its carriage return, not rewritten with line feeds.
    const int cr = 9;
    // Compared without line_feeds(), as holds() accepts a caption with either kind of line end.
    QCOMPARE(saved[cr].value("IPTC:Caption-Abstract"), QStringLiteral("Line one\rLine two"));

    // A second reading of the saved files shows what the first showed.
    TessarinWindow second;
    // A list of its own, since the first one already holds the save message. It must stay empty:
    // reopening saved files gives no cause for a message.
    QStringList second_messages;
    collect_messages(second_messages, &second);
    add_files_and_wait(second, paths);
    QCOMPARE(second_messages, QStringList());
    QCOMPARE(second.rows().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ShownValues first = shown_in(rows[i]);
        const ShownValues again = shown_in(second.rows()[i]);
        QVERIFY2(first.title == again.title && first.description == again.description &&
                     first.tags == again.tags,
                 table[int(i)].name);
    }
}

// One file of two cannot be read. The save must write the good one, leave the other's bytes as
// they are and count it in the summary without calling it an error.
void TestRoundTrip::unreadFileIsLeftAlone()
{
    TempAppDir app_dir;
    QTemporaryDir photos;
    const QString good = photos.filePath(QStringLiteral("good.jpg"));
    const QString bad = photos.filePath(QStringLiteral("bad.jpg"));
    QVERIFY(write_test_image(good));
    QVERIFY(write_test_image(bad));
    run_system_exiftool(
        {"-overwrite_original", "-XMP-dc:Title=Keep me", "-IPTC:Keywords=old", bad});
    // The real ExifTool, except that every read of bad.jpg prints garbage and
    // fails; it refuses to run as a session, so each read is a run of its own.
    app_dir.write_script(QStringLiteral("exiftool.exe"),
                         "#!/bin/sh\n"
                         "[ \"$1\" = -stay_open ] && exit 1\n"
                         "for a in \"$@\"; do last=$a; done\n"
                         "case \"$last\" in */bad.jpg) echo 'garbage ['; exit 1;; esac\n"
                         "exec " +
                             system_exiftool().toUtf8() + " \"$@\"\n");
    // Taken after the title and keyword were put in, so the later comparison covers metadata that
    // a save from an empty row would wipe out.
    const QByteArray bad_before = bytes_of(bad);

    TessarinWindow window;
    QStringList messages;
    collect_messages(messages, &window);
    add_files_and_wait(window, {good, bad});
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(2));
    QVERIFY(!rows[0].facts.unread);
    QVERIFY(rows[1].facts.unread);
    // Locked editors keep a user from typing into a row whose real contents are unknown.
    QVERIFY(window.ui().table->show_row(1).title->isReadOnly() &&
            window.ui().table->show_row(1).tags->isReadOnly());
    // One message for the whole batch. Its text ends with the path of the bad file, the second one
    // added.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith("Some files not read|"));
    QVERIFY(messages[0].endsWith(rows[1].path));

    window.ui().table->show_row(0).title->setPlainText(QStringLiteral("New"));
    // Drops the message from loading, so that the count below covers the save alone.
    messages.clear();
    save_and_wait(window);
    QCOMPARE(bytes_of(bad), bad_before);
    QCOMPARE(messages.size(), 1);
    // Told when it was added: counted, no error.
    QCOMPARE(messages[0], QStringLiteral("Save|2 files: 1 written, 1 not read when added."));
    // Asks the file itself, through the system ExifTool rather than the script, as the summary
    // could claim a write that did not happen.
    QVERIFY(run_system_exiftool({"-XMP-dc:Title", "-s3", good}).startsWith("New"));
}

// A path can change its kind between adding and saving. ExifTool given a folder works on the
// images in it, so passing the old path on would put the typed title into pictures the user did
// not list.
void TestRoundTrip::folderInPlaceOfFileIsLeftAlone()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString listed = photos.filePath(QStringLiteral("album.jpg"));
    QVERIFY(write_test_image(listed));
    TessarinWindow window;
    add_files_and_wait(window, {listed});
    QCOMPARE(window.rows().size(), std::size_t(1));
    // Typed while the path is still a file, so the row has a real edit to save when the folder has
    // taken its place.
    window.ui().table->show_row(0).title->setPlainText(QStringLiteral("Overwrite?"));

    // The file makes way for a folder of the same name holding images.
    QVERIFY(QFile::remove(listed));
    QVERIFY(QDir().mkpath(listed));
    const QString inside = listed + QStringLiteral("/inner.jpg");
    QVERIFY(write_test_image(inside));
    const QByteArray inside_before = bytes_of(inside);

    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    QCOMPARE(bytes_of(inside), inside_before);
    // Besides the unchanged bytes, the folder must hold no extra file, such as a backup or a
    // half-written copy.
    QCOMPARE(QDir(listed).entryList(QDir::Files), QStringList{"inner.jpg"});
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith("Save finished with errors|"));
    QVERIFY(messages[0].contains("no longer a file"));
}

// The path mixes two scripts on purpose: "José" can be written in code page 1252, "Фото" cannot. A
// save that handed the path over in that code page would not find the file.
void TestRoundTrip::nonAsciiPathUnderWindowsCodePage()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QVERIFY(QDir(photos.path()).mkpath(QStringLiteral("José/Фото")));
    const QString jpg = photos.filePath(QStringLiteral("José/Фото/a.jpg"));
    QVERIFY(write_test_image(jpg));
    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    window.ui().table->show_row(0).title->setPlainText(QStringLiteral("Saved"));

    // The save runs get the file-name charset a Western Windows system gives.
    int saves = 0;
    // Installed after loading, so the changed charset reaches the save alone. Runs with "-@" among
    // their arguments are counted and altered; other requests pass through untouched. The request
    // is taken by value, which leaves the caller's copy as it was.
    set_process_runner([&saves](ProcessRequest request) {
        if (request.arguments.contains(QStringLiteral("-@"))) {
            ++saves;
            request.arguments.replaceInStrings(QStringLiteral("filename=UTF8"),
                                               QStringLiteral("filename=cp1252"));
        }
        return run_qprocess(request);
    });
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    // The runner is global and refers to the local counter, so it must be taken out before this
    // function ends; later tests would otherwise call into a variable that is gone.
    set_process_runner({});
    // A single run has to be enough: the file is saved at the first attempt, not by a retry.
    QCOMPARE(saves, 1);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});
    QVERIFY(run_system_exiftool({"-XMP-dc:Title", "-s3", jpg}).startsWith("Saved"));
}

// When the EXIF block has no room for the Windows fields, the save must still write the XMP and
// IPTC fields, remove the outdated Windows ones and report a warning rather than an error.
void TestRoundTrip::exifTooLargeSavesWithoutWindowsFields()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("full.jpg"));
    QVERIFY(write_test_image(jpg));
    // An EXIF block just short of what one JPEG segment holds, and stale
    // Windows fields in it.
    QFile filler(photos.filePath(QStringLiteral("filler.txt")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // The text is stored twice, in UserComment and ImageDescription: 2 × 32550 = 65100 bytes. A
    // JPEG segment holds at most 65533 bytes after its length field, which leaves little more than
    // 400 for everything else in the block.
    filler.write(QByteArray(32550, 'x'));
    filler.close();
    run_system_exiftool({"-overwrite_original", "-EXIF:UserComment<=" + filler.fileName(),
                         "-EXIF:ImageDescription<=" + filler.fileName(), "-XPTitle=old",
                         "-XPKeywords=old", jpg});

    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    const RowWidgets &row = window.ui().table->show_row(0);
    // Windows fields are stored as UTF-16, two bytes a letter, so this title and description need
    // 300 bytes each. Together that is more than the block has left; shorter texts might fit, and
    // the test would lose its point.
    row.title->setPlainText(QString(150, QLatin1Char('t')));
    row.description->setPlainText(QString(150, QLatin1Char('d')));
    row.tags->setPlainText(QStringLiteral("new"));
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);

    QCOMPARE(messages.size(), 1);
    // The file counts as written although something was left out, and the warning names its path
    // so the user can tell which one is meant.
    QVERIFY(messages[0].startsWith("Save finished with warnings|1 file: 1 written.\n\nSaved with "
                                   "warnings:\n\n" +
                                   window.rows()[0].path + "\n"));
    QVERIFY(messages[0].contains("Windows"));
    const Snapshot after = snapshot(jpg);
    QCOMPARE(after.value("XMP-dc:Title"), QString(150, QLatin1Char('t')));
    QCOMPARE(after.value("IPTC:Keywords"), QStringLiteral("new"));
    // Left in place, the old Windows values would contradict the new title and keywords in
    // programs that read those fields.
    QVERIFY(!after.contains("IFD0:XPTitle") && !after.contains("IFD0:XPKeywords"));
    // Full length shows that room was not made by cutting what another program had stored.
    QCOMPARE(after.value("ExifIFD:UserComment").size(), 32550);
    // One EXIF segment, as other programs expect.
    QVERIFY(!run_system_exiftool({"-validate", "-warning", "-a", jpg}).contains("multi-segment"));
}

// A title shown in the row may come from a headline or from another language. Clearing or changing
// it must reach that source as well, or the old text would be back at the next opening.
void TestRoundTrip::clearedOrChangedTitleStays()
{
    // Each case is a file of its own, all in one pass.
    struct Case {
        const char *name;
        // ExifTool arguments that put the title into the file before the program opens it.
        QStringList written_by_others;
        QString typed;
        QString shown_again;
    };
    const QStringList headlines{"-XMP-photoshop:Headline=News", "-IPTC:Headline=News"};
    const QStringList german{"-XMP-dc:Title-de=Berg", "-XMP-dc:Title-fr=Montagne"};
    // With the headline cleared, nothing is left to show, so the title is empty. With German
    // cleared, French is still in the file and becomes the title shown.
    const QList<Case> cases{
        {"headline, cleared", headlines, "", ""},
        {"headline, changed", headlines, "Other", "Other"},
        // The German title shown is cleared; the French one is kept, as every
        // language the row did not show, and is the file's title from then on.
        {"another language, cleared", german, "", "Montagne"},
        {"another language, changed", german, "Gipfel", "Gipfel"},
    };
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QStringList paths;
    FixtureWriter fixtures;
    for (int i = 0; i < cases.size(); ++i) {
        paths << photos.filePath(QStringLiteral("t%1.jpg").arg(i));
        fixtures.add({paths.last()}, cases[i].written_by_others);
    }
    // The text is empty on success; otherwise it serves as the failure message.
    const QString failed = fixtures.write();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    TessarinWindow window;
    add_files_and_wait(window, paths);
    QCOMPARE(window.rows().size(), std::size_t(cases.size()));
    for (int i = 0; i < cases.size(); ++i) {
        const RowWidgets &row = window.ui().table->show_row(i);
        // The row must show a title from the file first: clearing an editor that was already empty
        // would prove nothing.
        QVERIFY2(!row.title->text().isEmpty(), cases[i].name);
        row.title->setPlainText(cases[i].typed);
    }
    QStringList messages;
    collect_messages(messages, &window);
    save_and_wait(window);
    QCOMPARE(messages, QStringList{"Save|Metadata saved successfully."});

    // A new window has to read the files again, so what it shows comes from the disk and not from
    // the rows just edited.
    TessarinWindow again;
    add_files_and_wait(again, paths);
    QCOMPARE(again.rows().size(), std::size_t(cases.size()));
    const QList<Snapshot> saved = snapshots(paths);
    for (int i = 0; i < cases.size(); ++i) {
        const QString shown = again.ui().table->show_row(i).title->text();
        // The message gives the title actually shown, which tells an old text that came back from
        // one that was lost.
        QVERIFY2(shown == cases[i].shown_again,
                 QByteArray(cases[i].name) + ": shows " + shown.toUtf8());
        // Languages the row never showed are kept.
        if (cases[i].written_by_others.contains("-XMP-dc:Title-fr=Montagne"))
            QVERIFY2(saved[i].value("XMP-dc:Title-fr") == QStringLiteral("Montagne"),
                     cases[i].name);
    }
}

QTEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
