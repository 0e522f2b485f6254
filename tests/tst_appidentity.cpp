/*
 * Checks the version text and the icon lookup against files placed in a temporary application
 * folder. Each data row holds the bytes to place and the result to expect, with a null array
 * standing for no file at all. The folder has to exist before the lookup is called, because it is
 * what redirects the lookup there. The icons are solid colours, so the colour that comes back
 * tells which file was used.
 */
#include "app/appidentity.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {

bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Empty contents still create the file and count as success, since 0 bytes written equals a
    // size of 0.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool write_image(const QString &path, const QColor &colour, const char *format)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    return image.save(path, format);
}

// Encodes through a real file whose name has no suffix, so the format must be passed along. Gives
// a null array when the image can't be written or read back.
QByteArray image_bytes(const QColor &colour, const char *format)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image"));
    if (!write_image(path, colour, format))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAppIdentity final : public QObject
{
    Q_OBJECT
private slots:
    void version_data();
    void version();
    void iconSearch_data();
    void iconSearch();
};

void TestAppIdentity::version_data()
{
    // A null `contents` means no version.txt; `read` is null where the file gives
    // nothing.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("read");

    QTest::newRow("blanks and line break around") << QByteArray("  v 1.2.3\n  ") << "v 1.2.3";
    QTest::newRow("CR LF and tabs") << QByteArray("\r\n\tv 2 beta\r\n") << "v 2 beta";
    QTest::newRow("non-ASCII") << QByteArray("\xE2\x80\x83Версия 3 \xE2\x9C\x93\n")
                               << QStringLiteral(u"Версия 3 ✓");
    // Empty but not null, so a file of zero bytes is written; the "missing" row below writes none.
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("blanks and line breaks only") << QByteArray(" \n\t\r\n ") << QString();
    // The byte FF can't occur in UTF-8, and one such byte voids the whole text, not just its own
    // character.
    QTest::newRow("invalid utf-8") << QByteArray("v 1.0\xFF\n") << QString();
    QTest::newRow("missing") << QByteArray() << QString();
}

void TestAppIdentity::version()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, read);

    TempAppDir app;
    if (!contents.isNull())
        QVERIFY(write_bytes(app.file(QStringLiteral("version.txt")), contents));

    const std::optional<QString> file_text = _read_version_file();
    QCOMPARE(file_text.has_value(), !read.isNull());
    if (file_text)
        QCOMPARE(*file_text, read);
    // Whenever the file gives nothing, for whatever reason, the fixed fallback text is expected
    // instead.
    QCOMPARE(get_app_version(), read.isNull() ? QStringLiteral("v 0.0.1") : read);
}

void TestAppIdentity::iconSearch_data()
{
    // What is placed as icon.png and icon.ico (null: no file), and the colour of
    // the icon found (invalid: an empty icon).
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QByteArray>("ico");
    QTest::addColumn<QColor>("found");

    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    const QByteArray good_png = image_bytes(red, "PNG");
    const QByteArray good_ico = image_bytes(blue, "ICO");
    // A failed encoding would be null, which the rows below would take to mean that no file is
    // placed.
    QVERIFY(!good_png.isEmpty() && !good_ico.isEmpty());
    // A PNG cut short keeps a valid signature, so only decoding finds the fault.
    const QByteArray cut_png = good_png.left(40);
    const QByteArray text = "not an image at all";

    QTest::newRow("png preferred") << good_png << good_ico << red;
    QTest::newRow("png only") << good_png << QByteArray() << red;
    QTest::newRow("ico only") << QByteArray() << good_ico << blue;
    QTest::newRow("png not an image, ico used") << text << good_ico << blue;
    QTest::newRow("png cut short, ico used") << cut_png << good_ico << blue;
    // The executable, an ELF file here, gives no icon either.
    QTest::newRow("neither") << QByteArray() << QByteArray() << QColor();
    QTest::newRow("both damaged") << cut_png << text << QColor();
}

void TestAppIdentity::iconSearch()
{
    QFETCH(QByteArray, png);
    QFETCH(QByteArray, ico);
    QFETCH(QColor, found);

    TempAppDir app;
    if (!png.isNull())
        QVERIFY(write_bytes(app.file(QStringLiteral("icon.png")), png));
    if (!ico.isNull())
        QVERIFY(write_bytes(app.file(QStringLiteral("icon.ico")), ico));

    const QIcon icon = get_app_icon();
    // An invalid colour marks the rows that expect no icon; there is no pixel to compare then.
    if (!found.isValid()) {
        QVERIFY(icon.isNull());
        return;
    }
    QVERIFY(!icon.isNull());
    // Scaling a 32 pixel image of one colour to 16 leaves its middle unchanged, so a single pixel
    // is enough.
    QCOMPARE(icon.pixmap(16, 16).toImage().pixelColor(8, 8), found);
}

QTEST_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
