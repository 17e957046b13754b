/*
 * Drives a DateEdit through Qt Test, either bare or inside a FieldHost that gives it a window,
 * focus and a next field. The tests cover typing digits into its mask, setting dates from code,
 * the field order set by the locale's short date format, the calendar drop-down and read-only
 * mode. Dates are doubles counting days, and 0.0 reads and shows as no date. The Brazilian locale
 * is pinned before the first test and again after each one, because one test changes the default
 * locale.
 */
#include "FieldHost.h"

#include "forms/controls/DateEdit.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QToolButton>

using namespace vorlu::controls;
using vorlu::controls::testing::BeepCounter;
using vorlu::controls::testing::FieldHost;
using vorlu::toolkit::testing::RecordingDialogs;

namespace {
// Days since 30 December 1899.
constexpr double k15Mar2024 = 45366;
constexpr double k29Feb2000 = 36585;
} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name.
class DateEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::pinBrazilianLocale(); }
    // Pinned again after each test, so a locale set by one data row does not carry into the next.
    void cleanup() { testing::pinBrazilianLocale(); }

    void typedDate_data();
    void typedDate();
    void settingADate_data();
    void settingADate();
    void leavingAnIncompleteDateIsAllowed();
    void orderOfTheSystemsShortDateFormat_data();
    void orderOfTheSystemsShortDateFormat();
    void calendarChoosesADay();
    void calendarEscapeLeavesTheDate();
    void calendarOnAnEmptyFieldShowsToday();
    void readOnlyFieldDropsNothingDown();
};

void DateEditTest::typedDate_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("date");

    // Invalid or incomplete input stays on screen as typed but reads back as 0.0, no date.
    QTest::newRow("date") << "15032024" << "15/03/2024" << k15Mar2024;
    // Typing a separator where the mask already has one does not shift the digits after it.
    QTest::newRow("typed with the separators") << "15/03/2024" << "15/03/2024" << k15Mar2024;
    QTest::newRow("leap day") << "29022000" << "29/02/2000" << k29Feb2000;
    QTest::newRow("impossible day") << "31022000" << "31/02/2000" << 0.0;
    QTest::newRow("no leap day in 1900") << "29021900" << "29/02/1900" << 0.0;
    QTest::newRow("month 13") << "01132000" << "01/13/2000" << 0.0;
    // Seven digits fill all but the last year position, which keeps its placeholder.
    QTest::newRow("incomplete year") << "1503202" << "15/03/202_" << 0.0;
    QTest::newRow("day only") << "15" << "15/__/____" << 0.0;
    // The letters are dropped, so the digits land as if typed alone.
    QTest::newRow("letters refused") << "15a03b2024" << "15/03/2024" << k15Mar2024;
}

void DateEditTest::typedDate()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(double, date);

    FieldHost host;
    auto* edit = host.add(new DateEdit);
    // The field must be shown and active before it can take focus and key clicks.
    QVERIFY(host.showActive());
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->editText(), shown);
    QCOMPARE(edit->date(), date);
}

void DateEditTest::settingADate_data()
{
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("readBack");

    QTest::newRow("no date shows empty") << 0.0 << "__/__/____" << 0.0;
    QTest::newRow("date") << k15Mar2024 << "15/03/2024" << k15Mar2024;
    QTest::newRow("time of day dropped") << k15Mar2024 + 0.75 << "15/03/2024" << k15Mar2024;
    // Fractions are dropped toward zero: -1.5 becomes day -1, one day before 30/12/1899.
    QTest::newRow("before day 0") << -1.5 << "29/12/1899" << -1.0;
    QTest::newRow("year 1") << -693593.0 << "01/01/0001" << -693593.0;
}

void DateEditTest::settingADate()
{
    QFETCH(double, date);
    QFETCH(QString, shown);
    QFETCH(double, readBack);

    DateEdit edit;
    // A date is set first, so the 0.0 row shows that setting no date clears an existing one.
    edit.setDate(k15Mar2024);
    edit.setDate(date);
    QCOMPARE(edit.editText(), shown);
    QCOMPARE(edit.date(), readBack);
    // A date set from code does not count as an edit.
    QVERIFY(!edit.isModified());
    if (date == 0)
        QCOMPARE(edit.text(), QString("  /  /    "));
}

void DateEditTest::leavingAnIncompleteDateIsAllowed()
{
    RecordingDialogs dialogs;
    BeepCounter beeps;
    FieldHost host;
    auto* edit = host.add(new DateEdit);
    QVERIFY(host.showActive());
    edit->setFocus(Qt::TabFocusReason);
    // Three digits leave the day and month incomplete before Tab is pressed.
    QTest::keyClicks(edit, "150");
    QTest::keyClick(edit, Qt::Key_Tab);
    // Lets the focus change be delivered before checking where focus went.
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), host.next);
    // Leaving with a half-typed date shows no dialog and no beep, and the date stays unset.
    QVERIFY(dialogs.isEmpty());
    QCOMPARE(beeps.count(), 0);
    QCOMPARE(edit->date(), 0.0);
}

void DateEditTest::orderOfTheSystemsShortDateFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys"); // 15 March 2024 in the locale's order
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("shown"); // 29 February 2000

    QTest::newRow("pt_BR") << "pt_BR" << "15032024" << "__/__/____" << "29/02/2000";
    QTest::newRow("en_US") << "en_US" << "03152024" << "__/__/____" << "02/29/2000";
    QTest::newRow("de_DE") << "de_DE" << "15032024" << "__.__.____" << "29.02.2000";
    QTest::newRow("nl_NL") << "nl_NL" << "15032024" << "__-__-____" << "29-02-2000";
    // With the year first, both the keys and the display follow the locale's field order.
    QTest::newRow("hu_HU") << "hu_HU" << "20240315" << "____.__.__" << "2000.02.29";
    // "d MMM yyyy": blanks between the fields are no separator to type over.
    QTest::newRow("C") << "C" << "15032024" << "__/__/____" << "29/02/2000";
}

void DateEditTest::orderOfTheSystemsShortDateFormat()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, empty);
    QFETCH(QString, shown);

    // Changes the process-wide default, which cleanup restores.
    QLocale::setDefault(QLocale(locale));
    FieldHost host;
    auto* edit = host.add(new DateEdit);
    QVERIFY(host.showActive());
    QCOMPARE(edit->editText(), empty);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->date(), k15Mar2024);
    edit->setDate(k29Feb2000);
    QCOMPARE(edit->editText(), shown);
    QCOMPARE(edit->date(), k29Feb2000);
}

void DateEditTest::calendarChoosesADay()
{
    FieldHost host;
    auto* edit = host.add(new DateEdit);
    QVERIFY(host.showActive());
    edit->setDate(k15Mar2024);
    edit->setFocus(Qt::TabFocusReason);
    int exited = 0;
    int entered = 0;
    connect(edit, &LineField::exited, this, [&] { ++exited; });
    connect(edit, &LineField::entered, this, [&] { ++entered; });

    QTest::mouseClick(edit->calendarButton(), Qt::LeftButton);
    QVERIFY(edit->isCalendarVisible());
    QCOMPARE(edit->calendar()->selectedDate(), QDate(2024, 3, 15));

    QWidget* days = QApplication::focusWidget();
    QVERIFY(days && edit->calendar()->isAncestorOf(days));
    // Right moves the selection to the 16th, and Return accepts it.
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!edit->isCalendarVisible());
    QCOMPARE(edit->date(), k15Mar2024 + 1);
    QVERIFY(edit->isModified());

    // The drop-down was neither an exit nor a new entry.
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(exited, 0);
    QCOMPARE(entered, 0);

    // Alt+Down drops it down from the keyboard.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(edit->isCalendarVisible());
    // The calendar opens on the date now in the field.
    QCOMPARE(edit->calendar()->selectedDate(), QDate(2024, 3, 16));
}

void DateEditTest::calendarEscapeLeavesTheDate()
{
    FieldHost host;
    auto* edit = host.add(new DateEdit);
    QVERIFY(host.showActive());
    edit->setDate(k15Mar2024);
    edit->setFocus(Qt::TabFocusReason);
    // F4 opens the calendar as well.
    QTest::keyClick(edit, Qt::Key_F4);
    QVERIFY(edit->isCalendarVisible());
    QWidget* days = QApplication::focusWidget();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Right);
    // Escape closes it without applying the day the selection moved to.
    QTest::keyClick(days, Qt::Key_Escape);
    QVERIFY(!edit->isCalendarVisible());
    QCOMPARE(edit->date(), k15Mar2024);
    QVERIFY(!edit->isModified());
}

void DateEditTest::calendarOnAnEmptyFieldShowsToday()
{
    FieldHost host;
    auto* edit = host.add(new DateEdit);
    QVERIFY(host.showActive());
    edit->setFocus(Qt::TabFocusReason);
    edit->showCalendar();
    QVERIFY(edit->isCalendarVisible());
    // With no date, the calendar starts on the current day.
    QCOMPARE(edit->calendar()->selectedDate(), QDate::currentDate());
}

void DateEditTest::readOnlyFieldDropsNothingDown()
{
    FieldHost host;
    auto* edit = host.add(new DateEdit);
    QVERIFY(host.showActive());
    edit->setDate(k15Mar2024);
    edit->setReadOnly(true);
    // The button is disabled, and neither F4 nor showCalendar opens the calendar.
    QVERIFY(!edit->calendarButton()->isEnabled());
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_F4);
    edit->showCalendar();
    QVERIFY(!edit->isCalendarVisible());
    // Typed digits are ignored as well.
    QTest::keyClicks(edit, "01012000");
    QCOMPARE(edit->date(), k15Mar2024);

    edit->setReadOnly(false);
    // Leaving read-only mode enables the button again.
    QVERIFY(edit->calendarButton()->isEnabled());
}

VORLU_QTEST_MAIN(DateEditTest)
#include "DateEditTest.moc"
