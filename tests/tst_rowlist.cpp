// The list as data: each field kept to its own limit as a row enters, as the
// limits change and as a multi edit sets it; the multi edit and the check
// states over the right rows.
#include "widgets/rowlist.h"

#include <QTest>

namespace {

RowData row(const QString &title, const QString &description, const QString &tags,
            bool checked = false, bool unread = false)
{
    RowData data;
    data.path = QStringLiteral("/photos/") + title + QStringLiteral(".jpg");
    data.checked = checked;
    data.title = title;
    data.description = description;
    data.tags = tags;
    data.facts.unread = unread;
    return data;
}

QString fields(const RowData &data)
{
    return data.title + QLatin1Char('|') + data.description + QLatin1Char('|') + data.tags;
}

} // namespace

class TestRowList final : public QObject
{
    Q_OBJECT
private slots:
    void eachFieldKeepsToItsOwnLimit();
    void multiEditSetsCheckedRowsThatWereRead();
    void checkStates();
};

void TestRowList::eachFieldKeepsToItsOwnLimit()
{
    RowList list;
    list.append(row("Title\r\nline", "Description", "a, b, c, d"), Limits{7, 4, 3});
    QCOMPARE(fields(list.at(0)), QStringLiteral("Title\nl|Desc|a, b, c"));

    list.append(row("Short", "Text", "x; y"), Limits{50, 50, 50});
    list.apply_limits(Limits{3, 2, 1});
    QCOMPARE(fields(list.at(0)), QStringLiteral("Tit|De|a"));
    QCOMPARE(fields(list.at(1)), QStringLiteral("Sho|Te|x"));
}

void TestRowList::multiEditSetsCheckedRowsThatWereRead()
{
    RowList list;
    list.append(row("checked", "d", "t", true), DEFAULT_LIMITS);
    list.append(row("unchecked", "d", "t"), DEFAULT_LIMITS);
    list.append(row("unread", "d", "t", true, true), DEFAULT_LIMITS);
    list.append(row("also checked", "d", "t", true), DEFAULT_LIMITS);
    list.set_on_checked(QStringLiteral("New title\r\n"), QString(), QStringLiteral("1, 2, 3, 4"),
                        Limits{200, 250, 2});
    QCOMPARE(fields(list.at(0)), QStringLiteral("New title\n||1, 2"));
    QCOMPARE(fields(list.at(1)), QStringLiteral("unchecked|d|t"));
    QCOMPARE(fields(list.at(2)), QStringLiteral("unread|d|t"));
    QCOMPARE(fields(list.at(3)), QStringLiteral("New title\n||1, 2"));
}

void TestRowList::checkStates()
{
    RowList list;
    QVERIFY(!list.all_checked());
    QVERIFY(!list.any_checked());
    list.append(row("a", "", ""), DEFAULT_LIMITS);
    list.append(row("b", "", "", true), DEFAULT_LIMITS);
    QVERIFY(!list.all_checked());
    QVERIFY(list.any_checked());
    list.set_all_checked(true);
    QVERIFY(list.all_checked());
    list.set_all_checked(false);
    QVERIFY(!list.any_checked());
}

QTEST_MAIN(TestRowList)
#include "tst_rowlist.moc"
