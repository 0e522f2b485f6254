// The built program itself: started for real from a copy in a temporary
// folder (which becomes its application folder), it waits at the notice on a
// first start without writing anything, and runs straight to its window once
// the notice was accepted. The build links the system ExifTool beside it.
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestProgram final : public QObject
{
    Q_OBJECT
private slots:
    void buildLinksExifToolBesideProgram();
    void startsAndKeepsRunning_data();
    void startsAndKeepsRunning();
};

void TestProgram::buildLinksExifToolBesideProgram()
{
    const QString built = QFileInfo(QStringLiteral(TESSARIN_EXECUTABLE)).absolutePath();
    const QString link = QDir(built).filePath(QStringLiteral("tools/exiftool/exiftool.exe"));
    QVERIFY(QFileInfo(link).isSymLink());
    QProcess exiftool;
    exiftool.start(link, {QStringLiteral("-ver")});
    QVERIFY(exiftool.waitForFinished(-1));
    QCOMPARE(exiftool.exitCode(), 0);
    QVERIFY(!exiftool.readAllStandardOutput().trimmed().isEmpty());
}

void TestProgram::startsAndKeepsRunning_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("first start waits at the notice") << QByteArray();
    QTest::newRow("notice accepted earlier") << QByteArray(
        "{\n  \"limits\": {\n    \"title\": 20\n  },\n  \"disclaimer_accepted\": true\n}");
}

void TestProgram::startsAndKeepsRunning()
{
    QFETCH(QByteArray, settings);
    QTemporaryDir app_dir;
    const QString program = app_dir.filePath(QStringLiteral("tessarin"));
    QVERIFY(QFile::copy(QStringLiteral(TESSARIN_EXECUTABLE), program));
    const QString config = app_dir.filePath(QStringLiteral("tessarin_config.json"));
    if (!settings.isEmpty()) {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Start-up tidies the temporary folder; it gets one of its own.
    QTemporaryDir temp;
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath()); // never its own folder
    process.start(program, {});
    QVERIFY(process.waitForStarted(-1));
    // Still running after a while: waiting at the notice, or in its event
    // loop. "Keeps running" can only be watched for a while; a slow machine
    // can make this miss an early exit, never fail a program that works.
    QVERIFY(!process.waitForFinished(3000));
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    QVERIFY(process.waitForFinished(-1));

    // Nothing is written at start or at the end of a run.
    QFile file(config);
    if (settings.isEmpty()) {
        QVERIFY(!file.exists());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), settings);
    }
    QCOMPARE(QDir(app_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             settings.isEmpty() ? 1 : 2);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
