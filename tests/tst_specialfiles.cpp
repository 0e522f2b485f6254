// Special files in the intake: a FIFO named like a photo must never be opened
// (a read of it blocks until something writes, which may be never), neither
// when a folder is walked, nor when its path is added, nor for a thumbnail;
// nor is a device behind a link. A real FIFO stands in; the files beside it
// are taken as usual.
#include "app/tessarinwindow.h"
#include "metadata/folderwalk.h"
#include "metadata/paths.h"
#include "metadata/thumbnail.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {
// A FIFO that counts how often something opened it to read. Its own writer
// thread waits at the other end and lets each reader through at once with an
// empty read, so a fault fails the test instead of hanging it.
class FifoTrap final
{
public:
    explicit FifoTrap(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        if (::mkfifo(m_path.constData(), 0600) == 0)
            m_writer = std::thread([this] { let_readers_through(); });
    }
    ~FifoTrap() { release(); }
    FifoTrap(const FifoTrap &) = delete;
    FifoTrap &operator=(const FifoTrap &) = delete;

    bool made() const { return m_writer.joinable(); }
    /// How many readers opened the FIFO; ends the watch.
    int opened()
    {
        release();
        return m_opened;
    }

private:
    void let_readers_through()
    {
        for (;;) {
            // Blocks until a reader opens the other end.
            const int fd = ::open(m_path.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd); // the reader sees the end of the file
            if (m_releasing)
                return;
            ++m_opened;
        }
    }

    void release()
    {
        if (!m_writer.joinable())
            return;
        m_releasing = true;
        // A reader of our own, which does not block, lets the writer's last
        // open return; it stays open until the writer has ended.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray m_path;
    std::thread m_writer;
    std::atomic_bool m_releasing{false};
    std::atomic_int m_opened{0};
};
} // namespace
#endif

class TestSpecialFiles final : public QObject
{
    Q_OBJECT
private slots:
    void fifoIsNeverOpened_data();
    void fifoIsNeverOpened();
};

void TestSpecialFiles::fifoIsNeverOpened_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("folder walk and its intake") << "walk";
    QTest::newRow("path added directly") << "add";
    QTest::newRow("thumbnail of a row") << "thumbnail";
}

void TestSpecialFiles::fifoIsNeverOpened()
{
#ifndef Q_OS_UNIX
    QSKIP("Needs a FIFO");
#else
    QFETCH(QString, how);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("a.jpg"));
    QVERIFY(write_test_image(jpg));
    const QString fifo = photos.filePath(QStringLiteral("photo.jpg"));
    FifoTrap trap(fifo);
    QVERIFY(trap.made());
    // A device through a link is no file either.
    const QString device = photos.filePath(QStringLiteral("null.jpg"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), device));

    if (how == QLatin1String("thumbnail")) {
        QVERIFY(load_thumbnail(fifo).isNull());
        QVERIFY(load_thumbnail(device).isNull());
        QVERIFY(!load_thumbnail(jpg).isNull());
    } else {
        QStringList paths = {fifo, device, jpg};
        if (how == QLatin1String("walk")) {
            paths = collect_supported_files(photos.path());
            QCOMPARE(paths, QStringList({QDir::toNativeSeparators(jpg)}));
        }
        TessarinWindow window;
        add_files_and_wait(window, paths);
        QCOMPARE(window.rows().size(), std::size_t(1));
        QCOMPARE(window.rows()[0].path, resolved_absolute_path(jpg));
    }
    QCOMPARE(trap.opened(), 0);
#endif
}

QTEST_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"
