#include "metadata/writelock.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {
// Run with this argument and a path, the test program holds that path's
// lock, says so with its temporary folder, and lets go at the end of its input.
const char *const HOLD_ARGUMENT = "--hold-write-lock";

// Far past anything a passing test waits: it only keeps a broken lock from
// hanging the test.
constexpr int BROKEN_WAIT_MS = 60000;

int hold_lock(const QString &path)
{
    const WriteLock lock(path, 0);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write((lock.locked() ? "held " : "busy ") + QFile::encodeName(QDir::tempPath()) + '\n');
    out.flush();
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    in.readAll();
    return 0;
}

QString photo_in(const QTemporaryDir &dir, const QString &name = QStringLiteral("photo.jpg"))
{
    const QString path = dir.filePath(name);
    return write_test_image(path) ? path : QString();
}
} // namespace

class TestWriteLock final : public QObject
{
    Q_OBJECT
private slots:
    void excludesProcessWithOtherTemporaryFolder();
    void followsPhotoReplacedByRename();
    void stampShowsHoldersWrite();
    void exifToolWritesWhileHeld();
    void noLockWithoutRegularFile_data();
    void noLockWithoutRegularFile();
    void mutexNameOfPath_data();
    void mutexNameOfPath();
};

// Another instance, with a temporary folder of its own, holds the photo: this
// one is turned away, and a waiter gets it as soon as the other lets go.
void TestWriteLock::excludesProcessWithOtherTemporaryFolder()
{
    const TempFolderScope own_temp;
    QTemporaryDir dir;
    const QString photo = photo_in(dir);
    QVERIFY(!photo.isEmpty());
    QTemporaryDir other_temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), other_temp.path());
    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(HOLD_ARGUMENT), photo});
    while (!other.canReadLine())
        QVERIFY(other.waitForReadyRead(-1));
    const QString said = QString::fromUtf8(other.readLine()).trimmed();
    QCOMPARE(said, QStringLiteral("held ") + QDir::cleanPath(other_temp.path()));

    QVERIFY(!WriteLock(photo, 0).locked());
    int pauses = 0;
    const WriteLock waiting(photo, BROKEN_WAIT_MS, [&] {
        if (++pauses == 1) {
            other.closeWriteChannel();
            other.waitForFinished(-1);
        }
    });
    QVERIFY(waiting.locked());
    QCOMPARE(pauses, 1);
    QCOMPARE(other.exitCode(), 0);
}

// A waiter whose lock came on the file the path named before ExifTool renamed
// a new one over it does not count itself the holder: it waits for whoever
// locked the new file, and then holds that one.
void TestWriteLock::followsPhotoReplacedByRename()
{
    QTemporaryDir dir;
    const QString photo = photo_in(dir);
    const QString written = photo_in(dir, QStringLiteral("written.jpg"));
    QVERIFY(!photo.isEmpty() && !written.isEmpty());
    std::optional<WriteLock> writer(std::in_place, photo, 0);
    QVERIFY(writer->locked());
    std::optional<WriteLock> newcomer;
    bool renamed = false;
    bool newcomer_locked = false;
    int pauses = 0;
    const WriteLock waiting(photo, BROKEN_WAIT_MS, [&] {
        if (++pauses == 1) {
            renamed = std::rename(QFile::encodeName(written).constData(),
                                  QFile::encodeName(photo).constData()) == 0;
            newcomer.emplace(photo, 0);
            newcomer_locked = newcomer->locked();
            writer.reset();
        } else {
            newcomer.reset();
        }
    });
    QVERIFY(renamed);
    QVERIFY(newcomer_locked);
    QVERIFY(waiting.locked());
    QCOMPARE(pauses, 2);
    QVERIFY(!WriteLock(photo, 0).locked());
}

// The stamp a waiter is given is the file's once its lock came: what the
// holder wrote meanwhile shows in it.
void TestWriteLock::stampShowsHoldersWrite()
{
    QTemporaryDir dir;
    const QString photo = photo_in(dir);
    QVERIFY(!photo.isEmpty());
    std::optional<WriteLock> holder(std::in_place, photo, 0);
    QVERIFY(holder->locked());
    const FileStamp before = file_stamp(photo);
    const QByteArray written = "written while held";
    bool appended = false;
    const WriteLock waiting(photo, BROKEN_WAIT_MS, [&] {
        if (!holder)
            return;
        QFile file(photo);
        appended = file.open(QIODevice::Append) && file.write(written) == written.size();
        file.close();
        holder.reset();
    });
    QVERIFY(appended);
    QVERIFY(waiting.locked());
    QCOMPARE(waiting.stamp().size, before.size + written.size());
    QVERIFY(waiting.stamp() == file_stamp(photo));
}

void TestWriteLock::exifToolWritesWhileHeld()
{
    QTemporaryDir dir;
    const QString photo = photo_in(dir);
    QVERIFY(!photo.isEmpty());
    const WriteLock lock(photo, 0);
    QVERIFY(lock.locked());
    run_system_exiftool({QStringLiteral("-overwrite_original"),
                         QStringLiteral("-XMP-dc:Title=Written while locked"), photo});
    QCOMPARE(run_system_exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), photo})
                 .trimmed(),
             QStringLiteral("Written while locked"));
}

// Where no lock can be had, the stamp check alone guards the write: the lock
// says so at once instead of turning the write away.
void TestWriteLock::noLockWithoutRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    // Opening a pipe for reading would wait for a writer that never comes.
    QTest::newRow("pipe") << QStringLiteral("pipe");
}

void TestWriteLock::noLockWithoutRegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(WriteLock(path, BROKEN_WAIT_MS).locked());
}

void TestWriteLock::mutexNameOfPath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("letter case and slashes")
        << QStringLiteral("C:\\Photos\\Img_1.JPG") << QStringLiteral("c:/photos/IMG_1.jpg") << true;
    QTest::newRow("dot segments") << QStringLiteral("C:\\Photos\\.\\new\\..\\a.jpg")
                                  << QStringLiteral("C:\\Photos\\a.jpg") << true;
    QTest::newRow("another file") << QStringLiteral("C:\\Photos\\a.jpg")
                                  << QStringLiteral("C:\\Photos\\b.jpg") << false;
    QTest::newRow("another folder")
        << QStringLiteral("C:\\Photos\\a.jpg") << QStringLiteral("D:\\Photos\\a.jpg") << false;
}

void TestWriteLock::mutexNameOfPath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    const QString name = WriteLock::mutex_name(a);
    QCOMPARE(name == WriteLock::mutex_name(b), same);
    // Seen by every session, and a valid name however long the path.
    const QString prefix = QStringLiteral("Global\\");
    QVERIFY(name.startsWith(prefix));
    QVERIFY(!name.mid(prefix.size()).contains(QLatin1Char('\\')));
    QCOMPARE(WriteLock::mutex_name(a + QString(300, QLatin1Char('x'))).size(), name.size());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], HOLD_ARGUMENT) == 0)
        return hold_lock(QFile::decodeName(argv[2]));
    TestWriteLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writelock.moc"
