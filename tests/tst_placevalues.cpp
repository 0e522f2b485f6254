// Which fields a file's places (XMP, IPTC, the Windows fields) disagree on,
// what the tooltip tells of them, and what an intake of a real file learns.
#include "app/tessarinwindow.h"
#include "metadata/placevalues.h"
#include "support/testsupport.h"
#include "widgets/counterplaintextedit.h"
#include "widgets/rowtable.h"
#include "widgets/rowwidgets.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Held = PlaceValues::Held;
using Value = FieldTable::Value;

// "XMP: a | b" for each place, as the data tables spell what places hold.
QStringList spelled(const QList<Held> &places)
{
    QStringList lines;
    for (const Held &held : places)
        lines << held.place + QStringLiteral(": ") + held.values.join(QStringLiteral(" | "));
    return lines;
}

// A value missing from the map means its places agree, or that fewer than two hold anything. Both
// come out as an empty list here, which is what the table expects for them.
QStringList spelled(const PlaceValues::Disagreements &found, Value value)
{
    const auto at = found.find(value);
    return at == found.end() ? QStringList() : spelled(at->second);
}

// Text that does not parse, or is no object, gives an empty record. The test checks for members
// first, because an empty record would pass as "nothing disagrees".
ExifRecord record_of(const QByteArray &json)
{
    const std::optional<JsonValue> value = JsonValue::parse(json);
    return value && value->is_object() ? *value : JsonValue::object();
}

// Whether every high surrogate is followed by a low one and every low one
// follows a high one: a cut never splits a character.
bool whole_characters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half of a whole pair. A low half that the loop itself meets
            // therefore has no high one before it.
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// The whole list is what XMP holds in the tests below. IPTC gets all but the last, "Kran".
const QStringList HARBOUR_TAGS{"Hamburg", "Hafen", "Container", "Nebel", "Kran"};

} // namespace

// Allows a table column of QList<Held>: Qt handles the list itself once its element type is
// declared. Like all uses of the macro, it stands at global scope.
Q_DECLARE_METATYPE(PlaceValues::Held)

class TestPlaceValues final : public QObject
{
    Q_OBJECT
private slots:
    void disagreements_data();
    void disagreements();
    void tooltip_data();
    void tooltip();
    void tooltipNeverSplitsACharacter();
    void intakeKnowsPlacesOfARealFile();
};

// Each record is JSON with ExifTool's "group:tag" keys. The expected lists name the places in the
// order XMP, IPTC, Windows, and leave out those that hold nothing.
void TestPlaceValues::disagreements_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("title");
    QTest::addColumn<QStringList>("description");
    QTest::addColumn<QStringList>("tags");

    QTest::newRow("all three agree")
        << QByteArray(R"({"IFD0:XPTitle": "T", "IFD0:XPSubject": "D", "IFD0:XPKeywords": "a; b",
            "IPTC:ObjectName": "T", "IPTC:Caption-Abstract": "D", "IPTC:Keywords": ["a", "b"],
            "XMP-dc:Title": "T", "XMP-dc:Description": "D", "XMP-dc:Subject": ["a", "b"]})")
        << QStringList() << QStringList() << QStringList();
    // The Windows keywords are one text split at its semicolons, the others are arrays. All three
    // places are listed once any two differ, also the two that are nearly alike.
    QTest::newRow("tags disagree, the Windows ones shown")
        << QByteArray(R"({"IFD0:XPTitle": "T", "IFD0:XPKeywords": "Hafen; 2021",
            "IPTC:ObjectName": "T", "IPTC:Keywords": ["Hamburg", "Hafen", "Container", "Nebel"],
            "XMP-dc:Title": "T",
            "XMP-dc:Subject": ["Hamburg", "Hafen", "Container", "Nebel", "Kran"]})")
        << QStringList() << QStringList()
        << QStringList{"XMP: Hamburg | Hafen | Container | Nebel | Kran",
                       "IPTC: Hamburg | Hafen | Container | Nebel", "Windows: Hafen | 2021"};
    // Two filled places are enough to disagree. The missing Windows title is not listed as an
    // empty one.
    QTest::newRow("titles disagree, the Windows one missing")
        << QByteArray(R"({"IPTC:ObjectName": "Hafen", "XMP-dc:Title": "Harbour"})")
        << QStringList{"XMP: Harbour", "IPTC: Hafen"} << QStringList() << QStringList();
    QTest::newRow("Windows description differs")
        << QByteArray(R"({"IFD0:XPSubject": "Fog", "IPTC:Caption-Abstract": "Mist",
            "XMP-dc:Description": "Mist"})")
        << QStringList() << QStringList{"XMP: Mist", "IPTC: Mist", "Windows: Fog"} << QStringList();
    QTest::newRow("letter case of a text counts")
        << QByteArray(R"({"IPTC:ObjectName": "hafen", "XMP-dc:Title": "Hafen"})")
        << QStringList{"XMP: Hafen", "IPTC: hafen"} << QStringList() << QStringList();
    QTest::newRow("XMP alone") << QByteArray(R"({"XMP-dc:Title": "T", "XMP-dc:Description": "D",
            "XMP-dc:Subject": ["a", "b"]})")
                               << QStringList() << QStringList() << QStringList();
    // Blanks, bare separators, an empty list and null all count as holding nothing. The filled
    // place is then alone and has nothing to disagree with.
    QTest::newRow("empty places beside a filled one")
        << QByteArray(R"({"IFD0:XPTitle": "  ", "IFD0:XPKeywords": "; ,", "IPTC:ObjectName": "",
            "IPTC:Keywords": [], "IPTC:Caption-Abstract": null, "XMP-dc:Title": "T",
            "XMP-dc:Description": "D", "XMP-dc:Subject": ["a"]})")
        << QStringList() << QStringList() << QStringList();
    // Tags are compared without regard to order or repeats: "b; c; a" and "c, a, b, a" are the
    // same three tags.
    QTest::newRow("tags in another order and repeated")
        << QByteArray(R"({"IFD0:XPKeywords": "b; c; a", "IPTC:Keywords": ["c", "a", "b", "a"],
            "XMP-dc:Subject": ["a", "b", "c"]})")
        << QStringList() << QStringList() << QStringList();
    // Here "hafen" and "Hafen" differ, although adding tags to a row treats such a pair as one
    // tag.
    QTest::newRow("letter case of a tag counts")
        << QByteArray(
               R"({"IPTC:Keywords": ["hafen", "Nebel"], "XMP-dc:Subject": ["Hafen", "Nebel"]})")
        << QStringList() << QStringList()
        << QStringList{"XMP: Hafen | Nebel", "IPTC: hafen | Nebel"};
    // A lone "\r", "\r\n" and "\n" all count as one line break, and blanks or breaks at the end
    // are ignored. All three texts come down to "one", "two".
    QTest::newRow("line endings and white space at line ends")
        << QByteArray(
               R"({"IFD0:XPSubject": "one \rtwo\r\n", "IPTC:Caption-Abstract": "one\r\ntwo  ",
            "XMP-dc:Description": "one\ntwo"})")
        << QStringList() << QStringList() << QStringList();
    QTest::newRow("white space inside a line counts")
        << QByteArray(R"({"IPTC:Caption-Abstract": "one  two", "XMP-dc:Description": "one two"})")
        << QStringList() << QStringList{"XMP: one two", "IPTC: one  two"} << QStringList();
    // A list of one is printed bare; each place is split as the row would.
    QTest::newRow("tags split alike in every place")
        << QByteArray(
               R"({"IFD0:XPKeywords": "Hamburg; Germany", "IPTC:Keywords": ["Hamburg, Germany"],
            "XMP-dc:Subject": "Hamburg, Germany"})")
        << QStringList() << QStringList() << QStringList();
    // The number 1.50 must keep its spelling to match the Windows text "1.50"; read as a number
    // and printed again it would become 1.5. A bare 2021 likewise equals the text "2021".
    QTest::newRow("numbers as ExifTool prints them")
        << QByteArray(R"({"IFD0:XPTitle": "2021", "XMP-dc:Title": 2021,
            "IFD0:XPKeywords": "7; 1.50", "IPTC:Keywords": [7, 1.50]})")
        << QStringList() << QStringList() << QStringList();
    // ExifTool wrote U+1F30A and U+1F305 into the UCS-2 Windows fields as
    // U+F30A and U+F305.
    QTest::newRow("Windows copies cut to 16 bits")
        << QByteArray(
               "{\"IFD0:XPTitle\": \"Dawn \\uf305\", \"IFD0:XPKeywords\": \"sea \\uf30a; sun\","
               " \"XMP-dc:Title\": \"Dawn \\ud83c\\udf05\","
               " \"XMP-dc:Subject\": [\"sea \\ud83c\\udf0a\", \"sun\"]}")
        << QStringList() << QStringList() << QStringList();
    // The cut emoji would match, since U+1F30A without its upper bits is U+F30A, but the words
    // before it differ. Only a whole value that equals the cut copy of another is let through.
    QTest::newRow("Windows value cut from another value")
        << QByteArray("{\"IFD0:XPKeywords\": \"sea \\uf30a\","
                      " \"XMP-dc:Subject\": [\"lake \\ud83c\\udf0a\"]}")
        << QStringList() << QStringList()
        << QStringList{QStringLiteral("XMP: lake \U0001F30A"),
                       QStringLiteral("Windows: sea \uF30A")};
    // Save writes the default-language entry and leaves the others.
    QTest::newRow("another language is no place")
        << QByteArray(R"({"IPTC:ObjectName": "Harbour", "XMP-dc:Title-de": "Hafen"})")
        << QStringList() << QStringList() << QStringList();
    // Without the group it is unknown which place a value came from, so these differing values
    // must not be reported.
    QTest::newRow("keys without group names name no place")
        << QByteArray(R"({"Title": "a", "ObjectName": "b", "XPTitle": "c", "Keywords": ["x"],
            "XPKeywords": "y"})")
        << QStringList() << QStringList() << QStringList();
    // XPSubject holds the description, XMP-dc:Subject the tags.
    QTest::newRow("Windows subject is the description")
        << QByteArray(R"({"IFD0:XPSubject": "Fog", "XMP-dc:Subject": ["Fog"]})") << QStringList()
        << QStringList() << QStringList();
}

void TestPlaceValues::disagreements()
{
    QFETCH(QByteArray, json);
    const ExifRecord record = record_of(json);
    // Guards the table itself: a slip in the JSON would give an empty record, and the cases that
    // expect no disagreement would then pass unseen.
    QVERIFY(!record.members().empty());
    const PlaceValues::Disagreements found = PlaceValues::disagreements(record);
    QTEST(spelled(found, Value::Title), "title");
    QTEST(spelled(found, Value::Description), "description");
    QTEST(spelled(found, Value::Tags), "tags");
}

void TestPlaceValues::tooltip_data()
{
    // The field travels as an int and is cast back to Value by the test.
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<Held>>("places");
    QTest::addColumn<QString>("text");

    QTest::newRow("tags") << int(Value::Tags)
                          << QList<Held>{{"XMP", HARBOUR_TAGS},
                                         {"IPTC", HARBOUR_TAGS.mid(0, 4)},
                                         {"Windows", {"Hafen", "2021"}}}
                          << "This file holds different tags in its metadata:\n"
                             "XMP: Hamburg, Hafen, Container, Nebel, Kran\n"
                             "IPTC: Hamburg, Hafen, Container, Nebel\n"
                             "Windows: Hafen, 2021\n"
                             "Saving replaces them all with the tags shown here.";
    // A line break inside a value is shown as an arrow, so that each place keeps to one line of
    // the tooltip.
    QTest::newRow("description on one line")
        << int(Value::Description) << QList<Held>{{"XMP", {"one\ntwo"}}, {"IPTC", {"one"}}}
        << "This file holds different descriptions in its metadata:\n"
           "XMP: one \u21B5 two\n"
           "IPTC: one\n"
           "Saving replaces them all with the description shown here.";
    const QString long_text = QString(150, QLatin1Char('x'));
    // The first 150 characters are alike, so the text starts 20 before the difference: 20 x, "A"
    // and 79 x make the 100 shown. An ellipsis stands only where something was left out, so the
    // Windows title, which ends at "B", has none behind it.
    QTest::newRow("long titles alike at first show where they differ")
        << int(Value::Title)
        << QList<Held>{{"XMP", {long_text + "A" + long_text}}, {"Windows", {long_text + "B"}}}
        << "This file holds different titles in its metadata:\n"
           "XMP: \u2026" +
               QString(20, 'x') + "A" + QString(79, 'x') +
               "\u2026\n"
               "Windows: \u2026" +
               QString(20, 'x') +
               "B\n"
               "Saving replaces them all with the title shown here.";
    QStringList many_tags;
    // Two digits for every number, "tag00" to "tag39", keep all tags equally long, so the place of
    // the cut can be worked out.
    for (int i = 0; i < 40; ++i)
        many_tags << QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0'));
    // "tag00, " is seven characters: the hundred shown end in "ta" of tag14.
    QTest::newRow("long tag lists say how long they are")
        << int(Value::Tags) << QList<Held>{{"XMP", many_tags}, {"IPTC", {"other"}}}
        << "This file holds different tags in its metadata:\n"
           "XMP: " +
               many_tags.mid(0, 14).join(", ") +
               ", ta\u2026 (40 tags)\n"
               "IPTC: other\n"
               "Saving replaces them all with the tags shown here.";
    // Without places the text is empty, with no heading or closing sentence left over.
    QTest::newRow("no places") << int(Value::Title) << QList<Held>() << "";
}

void TestPlaceValues::tooltip()
{
    QFETCH(int, value);
    QFETCH(QList<Held>, places);
    QTEST(PlaceValues::tooltip(Value(value), places), "text");
}

void TestPlaceValues::tooltipNeverSplitsACharacter()
{
    const QString wave = QStringLiteral("\U0001F30A");
    // U+1F305 shares its first UTF-16 half with U+1F30A.
    const QString dawn = QStringLiteral("\U0001F305");
    // An emoji takes two UTF-16 units. One "x" in front moves all the pairs by one unit, so a cut
    // at a fixed position falls between two emoji in one round and inside one in the other.
    for (int lead = 0; lead < 2; ++lead) {
        const QString xs(lead, QLatin1Char('x'));
        // The hundredth unit is the second half of an emoji when lead is 1.
        const QList<Held> cut_at_end{{"XMP", {xs + wave.repeated(60)}}, {"IPTC", {"y"}}};
        // The shared start ends between the halves of the emoji that differ.
        const QList<Held> shared_start{{"XMP", {xs + wave.repeated(71) + "A"}},
                                       {"IPTC", {xs + wave.repeated(70) + dawn + "B"}}};
        const QString ended = PlaceValues::tooltip(Value::Title, cut_at_end);
        const QString skipped = PlaceValues::tooltip(Value::Title, shared_start);
        QVERIFY2(whole_characters(ended), qPrintable(QStringLiteral("lead %1").arg(lead)));
        QVERIFY2(whole_characters(skipped), qPrintable(QStringLiteral("lead %1").arg(lead)));
        // With no "x", 50 emoji fill the hundred units. With one, 49 make 99 units and the next
        // would be split, so it is left out whole and 99 units are shown.
        QVERIFY(
            ended.contains(QStringLiteral("XMP: ") + xs + wave.repeated(50 - lead) + "\u2026\n"));
        // The texts part inside an emoji, after its shared first half. The shown part has to begin
        // from the start of that emoji: ten whole ones, which are 20 units, stand before it.
        QVERIFY(
            skipped.contains(QStringLiteral("IPTC: \u2026") + wave.repeated(10) + dawn + "B\n"));
    }
}

void TestPlaceValues::intakeKnowsPlacesOfARealFile()
{
    TempAppDir app_dir;
    app_dir.link_system_exiftool();
    QTemporaryDir photos;
    const QString differing = photos.filePath(QStringLiteral("differing.jpg"));
    const QString agreeing = photos.filePath(QStringLiteral("agreeing.jpg"));
    QVERIFY(write_test_image(differing) && write_test_image(agreeing));
    // Written as other programs write them: the title alike everywhere bar a
    // trailing space, the keywords of three different lists.
    QStringList differing_args{"-overwrite_original",
                               "-charset",
                               "iptc=UTF8",
                               "-IPTC:CodedCharacterSet=UTF8",
                               "-XMP-dc:Title=Hafen im Nebel",
                               "-IPTC:ObjectName=Hafen im Nebel",
                               "-XPTitle=Hafen im Nebel ",
                               "-XPKeywords=Hafen; 2021"};
    // XMP gets all five tags and IPTC all but the last, while the Windows field was given two of
    // its own above. The comparison by value works because no tag occurs twice.
    for (const QString &tag : HARBOUR_TAGS) {
        differing_args << "-XMP-dc:Subject=" + tag;
        if (tag != HARBOUR_TAGS.back())
            differing_args << "-IPTC:Keywords=" + tag;
    }
    run_system_exiftool(differing_args << differing);
    // The second photo differs only in ways that must not count: the order of the keywords, and
    // "\n" against "\r\n" in the description.
    run_system_exiftool({"-overwrite_original", "-charset", "iptc=UTF8",
                         "-IPTC:CodedCharacterSet=UTF8", "-XMP-dc:Subject=Kran",
                         "-XMP-dc:Subject=Nebel", "-IPTC:Keywords=Nebel", "-IPTC:Keywords=Kran",
                         "-XPKeywords=Nebel; Kran", "-XMP-dc:Description=Line one\nLine two",
                         "-IPTC:Caption-Abstract=Line one\r\nLine two", agreeing});

    TessarinWindow window;
    add_files_and_wait(window, {differing, agreeing});
    const auto &rows = window.rows();
    QCOMPARE(rows.size(), std::size_t(2));
    // The row shows the Windows keywords, as the picks always did.
    QCOMPARE(rows[0].tags, QStringLiteral("Hafen, 2021"));
    // A reference into the row's facts, used only up to the size check. After the save the rows
    // are asked again.
    const PlaceValues::Disagreements &found = rows[0].facts.disagreeing_places;
    QCOMPARE(spelled(found, Value::Tags),
             QStringList({"XMP: Hamburg | Hafen | Container | Nebel | Kran",
                          "IPTC: Hamburg | Hafen | Container | Nebel", "Windows: Hafen | 2021"}));
    // The Windows title ends in a space that the others lack, and that is no disagreement. Tags
    // must be the only entry in the map.
    QCOMPARE(found.count(Value::Title), std::size_t(0));
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY(!rows[1].facts.unread);
    // The order of the Windows keywords, not that of the XMP ones, which begin with "Kran".
    QCOMPARE(rows[1].tags, QStringLiteral("Nebel, Kran"));
    QVERIFY(rows[1].facts.disagreeing_places.empty());

    // The row's field is marked, and its tooltip says what each place holds.
    window.show();
    CounterPlainTextEdit *tags = window.ui().table->show_row(0).tags;
    // The mark belongs to the field of the row on show. The tooltip joins a place's tags with
    // commas, unlike the bars used by spelled() in this test.
    QVERIFY(tags->marked());
    QVERIFY(tags->toolTip().contains(QStringLiteral("IPTC: Hamburg, Hafen, Container, Nebel")));
    // The row that agrees is not marked, though its German words are in no
    // English dictionary: spelling shows in the words, never on the counter.
    QVERIFY(!window.ui().table->show_row(1).tags->marked());
    QVERIFY(!window.ui().table->show_row(1).tags->toolTip().contains(QStringLiteral("IPTC:")));

    // A Save gives every place the shown value: nothing disagrees after it.
    QStringList messages;
    // Set up before the save, so that its closing message is caught.
    collect_messages(messages, &window);
    save_and_wait(window);
    QCOMPARE(messages, QStringList({"Save|Metadata saved successfully."}));
    QVERIFY(window.rows()[0].facts.disagreeing_places.empty());
    QVERIFY(!window.ui().table->show_row(0).tags->toolTip().contains(QStringLiteral("IPTC:")));
    // Read back from the file itself, since the rows alone could not prove what was written. IPTC
    // held four tags before and now has the two the row showed. ExifTool prints the bare values
    // joined by "|", and the line end is trimmed off.
    QCOMPARE(run_system_exiftool({"-s3", "-sep", "|", "-IPTC:Keywords", differing}).trimmed(),
             QStringLiteral("Hafen|2021"));
}

// The last test opens a window, so the whole program runs with a GUI application, although the
// table tests alone would not need one.
QTEST_MAIN(TestPlaceValues)
#include "tst_placevalues.moc"
