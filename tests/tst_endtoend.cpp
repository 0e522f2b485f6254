// The whole loop on real files with the real ExifTool: add a folder tree, edit
// rows one by one and through multi edit, save, and check with a separate
// ExifTool run that every field holds exactly what the table showed.
#include "app/tessarinwindow.h"
#include "metadata/folderwalk.h"
#include "metadata/paths.h"
#include "metadata/saveargs.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/multieditdialog.h"

#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"
#include <QPushButton>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTest>

namespace {
// ExifTool's JSON prints a list tag with one entry as a bare value and one with several as an
// array, so both forms become a list here. A missing field gives an empty list, which equals a row
// without tags.
QStringList as_list(const QJsonValue &value)
{
    QStringList out;
    if (value.isArray()) {
        // Goes through QVariant because a tag such as 2024 may come back as a JSON number, for
        // which QJsonValue::toString() would give an empty string.
        for (const QJsonValue &v : value.toArray())
            out << v.toVariant().toString();
    } else if (!value.isUndefined()) {
        out << value.toVariant().toString();
    }
    return out;
}

// Keys carry their group, as in "IFD0:XPTitle", so the same text stored in several places can be
// checked place by place. If the run prints no JSON array, the result is an empty object and each
// lookup in it is undefined.
QJsonObject read_back(const QString &path)
{
    const QString json =
        run_system_exiftool({"-j", "-G1", "-a", "-charset", "iptc=UTF8", "-XMP-dc:all", "-IPTC:all",
                             "-XPTitle", "-XPSubject", "-XPKeywords", path});
    return QJsonDocument::fromJson(json.toUtf8()).array().at(0).toObject();
}

// QString holds UTF-16, where a character above U+FFFF takes two surrogates. The wave in "sea 🌊"
// therefore gives true, while Cyrillic and accented letters give false.
bool outside_bmp(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// Closes a modal box as its OK button would, so that the call that opened it can return. The
// widget has to be a QDialog.
void answer_ok(QWidget *widget)
{
    qobject_cast<QDialog *>(widget)->accept();
}
} // namespace

// Both tests build their own application folder and photo folder, so no saved metadata passes from
// one to the other.
class TestEndToEnd final : public QObject
{
    Q_OBJECT
private slots:
    void addEditMultiEditSaveReadBack();
    void optionInTitleIsOnlyATitle_data();
    void optionInTitleIsOnlyATitle();
};

void TestEndToEnd::addEditMultiEditSaveReadBack()
{
    // The folder and the link to ExifTool come before any window, since the search for ExifTool
    // looks under this application folder.
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    QDir root(photos.path());
    QVERIFY(root.mkpath(QStringLiteral("sub")));
    const QString jpg = root.filePath(QStringLiteral("photo.jpg"));
    const QString png = root.filePath(QStringLiteral("graphic.png"));
    const QString tif = root.filePath(QStringLiteral("sub/scan.tif"));
    const QString webp = root.filePath(QStringLiteral("sub/web.webp"));
    for (const QString &path : {jpg, png, tif, webp})
        QVERIFY(write_test_image(path));
    // Qt may have no GIF writer. Opening the file for writing then creates an empty one, and the
    // name alone is enough to show that a .gif gets no row.
    QVERIFY(write_test_image(root.filePath(QStringLiteral("animation.gif"))) ||
            QFile(root.filePath(QStringLiteral("animation.gif"))).open(QIODevice::WriteOnly));
    // The .jpe copy and the two links must not add rows either: the count below expects just the
    // four images written first.
    QVERIFY(QFile::copy(jpg, root.filePath(QStringLiteral("old.jpe"))));
    QVERIFY(QFile::link(jpg, root.filePath(QStringLiteral("link-to-photo.jpg"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("sub")),
                        root.filePath(QStringLiteral("link-to-sub"))));
    // Gives one photo known values before the window reads it, so the first comparison shows
    // loaded text and not merely empty fields.
    run_system_exiftool(
        {"-overwrite_original", "-XMP-dc:Title=Old title", "-XMP-dc:Subject=old", jpg});

    TessarinWindow window;
    add_files_and_wait(window, collect_supported_files(photos.path()));
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(4));
    QStringList top_level;
    // Files of the top folder must come before those of the subfolder. The order within one folder
    // is left open, which is why both pairs are sorted before comparing.
    for (int i = 0; i < 2; ++i)
        top_level << rows[i].path;
    top_level.sort();
    QCOMPARE(top_level, QStringList({resolved_absolute_path(png), resolved_absolute_path(jpg)}));
    QStringList in_sub({rows[2].path, rows[3].path});
    in_sub.sort();
    QCOMPARE(in_sub, QStringList({resolved_absolute_path(tif), resolved_absolute_path(webp)}));
    // Rows hold resolved absolute paths, so the path built from the temporary folder is resolved
    // too; a temporary folder reached through a link would otherwise match no row.
    const auto index_of = [&](const QString &path) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].path == resolved_absolute_path(path))
                return int(i);
        }
        return 0;
    };
    const auto row_of = [&](const QString &path) -> const RowData & {
        return rows[std::size_t(index_of(path))];
    };
    // Widgets are asked for again at each use through show_row, so no check depends on a widget
    // kept from an earlier row.
    const auto shown = [&](const QString &path) -> const RowWidgets & {
        return window.ui().table->show_row(index_of(path));
    };
    QCOMPARE(shown(jpg).title->toPlainText(), QStringLiteral("Old title"));
    QCOMPARE(shown(jpg).tags->toPlainText(), QStringLiteral("old"));

    // One by one.
    const RowData &photo = row_of(jpg);
    // The outer blanks are expected to go and the inner line break to stay: the value checked
    // after saving is "Горы\nи море".
    shown(jpg).title->setPlainText(QStringLiteral("  Горы\nи море  "));
    shown(jpg).description->setPlainText(QStringLiteral("Crème brûlée, naïve café"));
    // Mixes the three separators, semicolon, comma and line break. Four tags must come out, with
    // the blank inside "sea 🌊" splitting nothing.
    shown(jpg).tags->setPlainText(QStringLiteral("горы; море, sea 🌊\nsunset"));
    const RowData &scan = row_of(tif);
    shown(tif).title->setPlainText(QStringLiteral("Scan"));
    // Clearing the tags must leave no keyword field at all in the saved file, not one holding an
    // empty entry; the check after the save looks for that.
    shown(tif).tags->setPlainText(QString());

    // Multi edit on two checked rows; the third row keeps its own values.
    shown(png).selected->setChecked(true);
    shown(webp).selected->setChecked(true);
    // The handler is set up before the dialog is opened, because open_multi_edit runs the modal
    // dialog and comes back only after it closes.
    when_modal(window, [](QWidget *widget) {
        auto *dialog = qobject_cast<MultiEditDialog *>(widget);
        dialog->set_modes(MultiEdit::Mode::Replace, MultiEdit::Mode::Replace,
                          MultiEdit::Mode::Replace);
        dialog->title_edit->setPlainText(QStringLiteral("Shared title"));
        dialog->description_edit->setPlainText(QStringLiteral("Shared description 😀"));
        // Typed key by key to pass through the editor's key handling. The Cyrillic part is
        // inserted as text, since QTest's key clicks are made for Latin characters.
        QTest::keyClicks(dialog->tags_edit, QStringLiteral("one; two, "));
        dialog->tags_edit->insertPlainText(QStringLiteral("три"));
        qobject_cast<MultiEditDialog *>(dialog)->apply_button->click();
    });
    window.open_multi_edit();
    QCOMPARE(shown(png).title->toPlainText(), QStringLiteral("Shared title"));
    QCOMPARE(shown(webp).tags->toPlainText(), QStringLiteral("one; two, три"));
    QCOMPARE(shown(jpg).description->toPlainText(), QStringLiteral("Crème brûlée, naïve café"));

    QString report;
    // The text is copied before the box is accepted, while the box is certainly still there.
    when_modal(window, [&](QWidget *widget) {
        report = qobject_cast<QMessageBox *>(widget)->text();
        answer_ok(widget);
    });
    save_and_wait(window);
    QCOMPARE(report, QStringLiteral("Metadata saved successfully."));

    // The expected values come from the table itself, so every row is held to the same rule: what
    // it shows is what a separate ExifTool run finds.
    for (const RowData &row : rows) {
        const ShownValues shown = shown_in(row);
        const QJsonObject fields = read_back(row.path);
        const bool webp_file = row.path.endsWith(QLatin1String(".webp"));
        QCOMPARE(fields.value("XMP-dc:Title").toString(), shown.title);
        QCOMPARE(fields.value("XMP-dc:Description").toString(), shown.description);
        QCOMPARE(as_list(fields.value("XMP-dc:Subject")), shown.tags);
        if (!webp_file) { // WebP holds no IPTC
            QCOMPARE(fields.value("IPTC:ObjectName").toString(), shown.title);
            QCOMPARE(fields.value("IPTC:Caption-Abstract").toString(), shown.description);
            // For the scan with its cleared tags both sides are empty lists, as a missing field
            // reads as no tags.
            QCOMPARE(as_list(fields.value("IPTC:Keywords")), shown.tags);
        }
        // ExifTool keeps the Windows fields in UCS-2: characters outside the
        // Basic Multilingual Plane do not survive there.
        if (!outside_bmp(shown.title))
            QCOMPARE(fields.value("IFD0:XPTitle").toString(), shown.title);
        if (!outside_bmp(shown.description))
            QCOMPARE(fields.value("IFD0:XPSubject").toString(), shown.description);
        // All tags share one Windows field, so a single character outside the plane in any tag
        // rules out the whole comparison. The photo is skipped because of its wave; the graphic
        // must hold "one; two; три".
        if (!outside_bmp(shown.tags.join(QString())))
            QCOMPARE(fields.value("IFD0:XPKeywords").toString(),
                     shown.tags.join(QStringLiteral("; ")));
    }
    // The reference points into the window's own rows, so this reads the values as they stand
    // after the save.
    QCOMPARE(shown_in(photo).title, QStringLiteral("Горы\nи море"));
    QCOMPARE(shown_in(photo).tags, QStringList({"горы", "море", "sea 🌊", "sunset"}));
    QVERIFY(read_back(scan.path).value("IPTC:Keywords").isUndefined());

    // A second window reading the same files shows the same values.
    TessarinWindow second;
    add_files_and_wait(second, collect_supported_files(photos.path()));
    QCOMPARE(second.rows().size(), rows.size());
    // Rows are compared by index, which also demands that a second walk of the folder gives the
    // same order.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ShownValues before = shown_in(rows[i]);
        const ShownValues after = shown_in(second.rows()[i]);
        QCOMPARE(second.rows()[i].path, rows[i].path);
        QCOMPARE(after.title, before.title);
        QCOMPARE(after.description, before.description);
        QCOMPARE(after.tags, before.tags);
    }
}

// ExifTool reads an argument file line by line, one argument each. A title passed on with a raw
// line break could have its later lines taken as options, so these titles carry such lines.
void TestEndToEnd::optionInTitleIsOnlyATitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");
    // Here the stored text differs from the typed one: the leading line break is trimmed, leaving
    // a title that begins with a hyphen.
    QTest::newRow("line break first") << "\n-delete_original!"
                                      << "-delete_original!";
    QTest::newRow("inside the title") << "Sunset\n-delete_original!"
                                      << "Sunset\n-delete_original!";
    QTest::newRow("another file named") << "x\n-o\n/tmp/elsewhere.jpg"
                                        << "x\n-o\n/tmp/elsewhere.jpg";
}

void TestEndToEnd::optionInTitleIsOnlyATitle()
{
    QFETCH(QString, title);
    QFETCH(QString, stored);
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString jpg = photos.filePath(QStringLiteral("victim.jpg"));
    QVERIFY(write_test_image(jpg));
    // A backup that -delete_original! would remove.
    const QString backup = jpg + QStringLiteral("_original");
    QVERIFY(QFile::copy(jpg, backup));

    TessarinWindow window;
    add_files_and_wait(window, {jpg});
    window.ui().table->show_row(0).title->setPlainText(title);
    QString report;
    when_modal(window, [&](QWidget *widget) {
        report = qobject_cast<QMessageBox *>(widget)->text();
        answer_ok(widget);
    });
    save_and_wait(window);
    QCOMPARE(report, QStringLiteral("Metadata saved successfully."));
    QVERIFY(QFile::exists(backup));
    QVERIFY(QFile::exists(jpg));
    // Exactly the photo and its backup may remain; a third file would mean the save left something
    // extra behind.
    QCOMPARE(QDir(photos.path()).entryList(QDir::Files).size(), 2);
    // The third title names this file after -o, ExifTool's output option, so its existence would
    // show that the title had been obeyed.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/elsewhere.jpg")));
    const QJsonObject fields = read_back(jpg);
    QCOMPARE(fields.value("XMP-dc:Title").toString(), stored);
    QCOMPARE(fields.value("IPTC:ObjectName").toString(), stored);
    QCOMPARE(fields.value("IFD0:XPTitle").toString(), stored);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
