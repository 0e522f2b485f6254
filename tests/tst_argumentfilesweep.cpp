// Start-up removes the argument files that a killed run left in the temporary
// folder (they hold the user's titles and paths), and nothing else: not the
// fresh ones a running pass may still need, not other programs' files, and
// never a link, folder or FIFO that bears the name.
#include "metadata/argumentfilesweep.h"
#include "metadata/exiftoolwrite.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Rounded down to whole minutes. The rows stay a full minute away on either side, so neither the
// rounding nor the time the test takes can carry them across the limit.
constexpr int LIMIT_MINUTES = int(STALE_ARGUMENT_FILE_AGE_MS / 60000);

#ifdef Q_OS_UNIX
// Dates the entry itself (a link is not followed) this many minutes back.
bool set_age(const QString &path, int minutes)
{
    // A negative count dates the entry ahead: -60 gives the present time plus 3600 seconds. The
    // product is taken in 64 bits.
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - qint64(minutes) * 60);
    const timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}
#endif

bool make_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("-XMP-dc:Title=private\n") > 0;
}

// QFileInfo::exists follows links and is false for one whose target has gone, so the link itself
// is asked about too.
bool entry_exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

// The first test fixes which entries the sweep removes, by name, kind, age and owner. The second
// ties those names to the ones write_file really uses: if the two drifted apart, the first would
// still pass while real leftovers stayed behind.
class TestArgumentFileSweep final : public QObject
{
    Q_OBJECT
private slots:
    void onlyStaleOwnFilesGo_data();
    void onlyStaleOwnFilesGo();
    void writeRowNamesItsFilesSo();
};

// Rows expected to stay differ from a removable file in one respect, so a failure points at the
// one check that broke.
void TestArgumentFileSweep::onlyStaleOwnFilesGo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("minutes_old");
    QTest::addColumn<bool>("removed");
    const QString own = QStringLiteral("tessarin-aBcDeF.args");
    QTest::newRow("left by a killed run an hour ago") << own << "file" << 60 << true;
    QTest::newRow("digits in the random part")
        << QStringLiteral("tessarin-a1B2c3.args") << "file" << 60 << true;
    QTest::newRow("just past the limit") << own << "file" << LIMIT_MINUTES + 1 << true;
    QTest::newRow("within the limit: a pass may still use it")
        << own << "file" << LIMIT_MINUTES - 1 << false;
    QTest::newRow("just written") << own << "file" << 0 << false;
    QTest::newRow("dated in the future") << own << "file" << -60 << false;
    QTest::newRow("another program's name")
        << QStringLiteral("other-aBcDeF.args") << "file" << 60 << false;
    QTest::newRow("five random characters")
        << QStringLiteral("tessarin-aBcDe.args") << "file" << 60 << false;
    QTest::newRow("seven random characters")
        << QStringLiteral("tessarin-aBcDeFg.args") << "file" << 60 << false;
    QTest::newRow("punctuation in the random part")
        << QStringLiteral("tessarin-aB-DeF.args") << "file" << 60 << false;
    QTest::newRow("upper-case suffix")
        << QStringLiteral("tessarin-aBcDeF.ARGS") << "file" << 60 << false;
    QTest::newRow("longer suffix")
        << QStringLiteral("tessarin-aBcDeF.args.bak") << "file" << 60 << false;
    QTest::newRow("link to an old file") << own << "link" << 60 << false;
    QTest::newRow("folder") << own << "folder" << 60 << false;
    QTest::newRow("FIFO") << own << "fifo" << 60 << false;
    QTest::newRow("another user's file") << own << "other user" << 60 << false;
}

void TestArgumentFileSweep::onlyStaleOwnFilesGo()
{
#ifndef Q_OS_UNIX
    QSKIP("Dates entries with utimensat");
#else
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, minutes_old);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const QString target = folder.filePath(QStringLiteral("target.txt"));
    if (kind == QLatin1String("link")) {
        QVERIFY(make_file(target));
        // The target is as old as the link, so a sweep that judged the link by its target's age
        // would wrongly take it for stale.
        QVERIFY(set_age(target, minutes_old));
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (kind == QLatin1String("fifo")) {
        // Name, owner and age all fit here; only the kind of entry tells it from a stale file.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(make_file(path));
        if (kind == QLatin1String("other user") &&
            ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("Handing a file to another user needs root");
    }
    // Dating comes last, because creating or writing the entry sets its times to the present.
    QVERIFY(set_age(path, minutes_old));

    // A fresh file of a pass that is running right now sits beside it.
    const QString running = folder.filePath(QStringLiteral("tessarin-Zyxwvu.args"));
    QVERIFY(make_file(running));

    // The count must be exact: the fresh neighbour also bears a matching name, so removing it as
    // well would give 2 instead of 1, or 1 instead of 0.
    QCOMPARE(remove_stale_argument_files(folder.path()), removed ? 1 : 0);
    QCOMPARE(entry_exists(path), !removed);
    QVERIFY(entry_exists(running));
    // Removing through the link would lose the file it points to, so that is checked separately.
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::exists(target));
#endif
}

void TestArgumentFileSweep::writeRowNamesItsFilesSo()
{
    // The sweep knows the argument files by the name write_file gives them;
    // a fake ExifTool notes the name it is handed.
    TempFolderScope temp;
    QTemporaryDir tools;
    const QString noted = tools.filePath(QStringLiteral("noted.txt"));
    const QString exiftool = tools.filePath(QStringLiteral("exiftool"));
    QFile script(exiftool);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script walks through its arguments and writes the one after -@ to the noted file, then
    // exits with 0 so that the write counts as done. The single quotes keep a path with blanks in
    // one piece.
    script.write("#!/bin/sh\nwhile [ $# -gt 0 ]; do\n"
                 "  [ \"$1\" = -@ ] && echo \"$2\" > '" +
                 QFile::encodeName(noted) + "'\n  shift\ndone\nexit 0\n");
    // Closing flushes the script to disk; Linux also refuses to run a file that is still open for
    // writing.
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

    const WriteOutcome outcome =
        write_file(exiftool, tools.path(), {}, {QStringLiteral("-XMP-dc:Title=t")}, QString());
    // Checked first, so that a failed start shows up here and not as a missing note below.
    QVERIFY(outcome.written);
    QFile file(noted);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // trimmed drops the line break that echo adds. Only the text of the path is examined from here
    // on, so the argument file itself need not exist any more.
    const QFileInfo argument_file(QString::fromLocal8Bit(file.readAll().trimmed()));
    QCOMPARE(argument_file.absolutePath(), QDir(temp.path()).absolutePath());
    QVERIFY2(is_argument_file_name(argument_file.fileName()), qPrintable(argument_file.fileName()));
}

// Nothing here needs a window or an image, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestArgumentFileSweep)
#include "tst_argumentfilesweep.moc"
