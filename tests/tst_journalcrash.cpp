// A window killed while the user types loses nothing its journal had
// committed: a window in a process of its own (journal_crash_child) lists
// real photos, types a seed's plan into its rows' editors and says how far
// each commit of its journal reaches; it is killed with SIGKILL at a moment
// the seed chooses, and a new start, restoring, must show the rows as they
// were after some keystroke at or past the last one reported committed.
#include "support/testsupport.h"
#include "support/typingplan.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr int PHOTOS = 3;
constexpr int KEYSTROKES = 150;
/// The journal's delay in the child: short, so that commits come many
/// times while it types; the test never waits for it to pass.
constexpr int DELAY_MS = 20;

/// Reads the child's lines as they come, until `enough` says so or it ends.
QStringList read_lines(QProcess &child, QByteArray &pending,
                       const std::function<bool(const QString &)> &enough)
{
    QStringList lines;
    for (;;) {
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            lines << QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (enough && enough(lines.last()))
                return lines;
        }
        if (child.state() == QProcess::NotRunning && child.bytesAvailable() == 0)
            return lines;
        if (child.bytesAvailable() == 0)
            child.waitForReadyRead(-1);
        pending += child.readAllStandardOutput();
    }
}

} // namespace

class TestJournalCrash final : public QObject
{
    Q_OBJECT
private slots:
    void killedWhileTypingKeepsEveryCommittedKey_data();
    void killedWhileTypingKeepsEveryCommittedKey();
};

void TestJournalCrash::killedWhileTypingKeepsEveryCommittedKey_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {11u, 23u, 42u, 57u, 101u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestJournalCrash::killedWhileTypingKeepsEveryCommittedKey()
{
    QFETCH(quint32, seed);
    QTemporaryDir app_dir;
    QVERIFY(QDir(app_dir.path()).mkpath(QStringLiteral("tools/exiftool")));
    QVERIFY(QFile::link(system_exiftool(),
                        app_dir.filePath(QStringLiteral("tools/exiftool/exiftool.exe"))));
    QVERIFY(QDir(app_dir.path()).mkpath(QStringLiteral("photos")));
    for (int i = 0; i < PHOTOS; ++i)
        QVERIFY(write_test_image(app_dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    TempFolderScope temp;
    env.insert(QStringLiteral("TMPDIR"), temp.path());

    // Killed once it has typed this far and at least one key is committed.
    const int kill_after = int(QRandomGenerator(seed).bounded(1, KEYSTROKES + 1));
    QProcess typing;
    typing.setProcessEnvironment(env);
    typing.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    typing.start(QStringLiteral(JOURNAL_CRASH_CHILD),
                 {QStringLiteral("type"), app_dir.path(), QString::number(seed),
                  QString::number(KEYSTROKES), QString::number(DELAY_MS)});
    QVERIFY(typing.waitForStarted(-1));
    int typed = 0;
    int committed = 0;
    const auto follow = [&](const QString &line) {
        if (line.startsWith(QLatin1String("typed ")))
            typed = line.mid(6).toInt();
        else if (line.startsWith(QLatin1String("committed ")))
            committed = std::max(committed, line.mid(10).toInt());
        return typed >= kill_after && committed > 0;
    };
    QByteArray pending;
    const QStringList before = read_lines(typing, pending, follow);
    QVERIFY2(typing.state() == QProcess::Running, qPrintable(before.join(QLatin1Char('\n'))));
    typing.kill();
    QVERIFY(typing.waitForFinished(-1));
    QCOMPARE(typing.exitStatus(), QProcess::CrashExit);
    // Lines it wrote before it died are commits all the same.
    for (const QString &line : read_lines(typing, pending, {}))
        follow(line);
    QVERIFY(committed > 0);

    QProcess restoring;
    restoring.setProcessEnvironment(env);
    restoring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restoring.start(QStringLiteral(JOURNAL_CRASH_CHILD),
                    {QStringLiteral("restore"), app_dir.path()});
    QVERIFY(restoring.waitForStarted(-1));
    QVERIFY(restoring.waitForFinished(-1));
    QCOMPARE(restoring.exitCode(), 0);
    QStringList asked;
    TypedRows restored;
    const QStringList lines =
        QString::fromUtf8(restoring.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("asked ")))
            asked << line.mid(6);
        if (!line.startsWith(QLatin1String("row ")))
            continue;
        const QStringList parts = line.mid(4).split(QLatin1Char('\t'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], QStringLiteral("p%1.jpg").arg(restored.size()));
        restored.push_back({parts[1], parts[2], parts[3]});
    }
    QCOMPARE(int(restored.size()), PHOTOS);

    // The rows as they were after some key at or past the last committed:
    // never older, and never a mix of two moments.
    const std::vector<Keystroke> plan = typing_plan(seed, PHOTOS, KEYSTROKES);
    int moment = -1;
    for (int keys = committed; keys <= KEYSTROKES && moment < 0; ++keys) {
        if (typed_after(plan, PHOTOS, keys) == restored)
            moment = keys;
    }
    QVERIFY2(moment >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    qInfo("killed after %d typed, %d committed; restored as after %d", typed, committed, moment);
    int edits = 0;
    for (const auto &fields : restored)
        edits += int(std::count_if(fields.begin(), fields.end(),
                                   [](const QString &text) { return !text.isEmpty(); }));
    QCOMPARE(asked, QStringList{QStringLiteral("Restore %1 unsaved edit%2 to %3 files from the "
                                               "last session?")
                                    .arg(edits)
                                    .arg(edits == 1 ? QString() : QStringLiteral("s"))
                                    .arg(PHOTOS)});
}

QTEST_GUILESS_MAIN(TestJournalCrash)
#include "tst_journalcrash.moc"
