/*
 * GUI tests of Memo, the multi-line field, run under Qt Test. Each test adds a Memo to a
 * FieldHost, shows the window active, gives the Memo focus and drives it with real key events. The
 * tests check that Enter breaks a line and `text()` reports CR LF, and that upper case applies to
 * typed and pasted letters. Text set by the program stays as given until it is edited. Tab moves
 * focus on to `host.next` instead of inserting a tab, long lines wrap, and read-only blocks
 * typing.
 */
#include "FieldHost.h"

#include "forms/controls/Memo.h"
#include "toolkit/testing/QtTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace vorlu::controls;
using vorlu::controls::testing::FieldHost;

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test slot, so every test sees the same locale.
    void initTestCase() { testing::pinBrazilianLocale(); }

    void enterStartsANewLine();
    void typedLettersUpperCase();
    void pastedTextUpperCase();
    void programTextKeptUntilEdited_data();
    void programTextKeptUntilEdited();
    void tabMovesOn();
    void longLinesWrapUnderAScrollBar();
    void readOnlyTakesNoTyping();
};

void MemoTest::enterStartsANewLine()
{
    FieldHost host;
    auto* memo = host.add(new Memo);
    memo->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    memo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(memo, "primeira");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "segunda");
    // Lines typed with Enter come back from `text()` joined by CR LF, and they form two document
    // blocks.
    QCOMPARE(memo->text(), QString("PRIMEIRA\r\nSEGUNDA"));
    QCOMPARE(memo->blockCount(), 2);
    QCOMPARE(QApplication::focusWidget(), memo);
}

void MemoTest::typedLettersUpperCase()
{
    FieldHost host;
    auto* memo = host.add(new Memo);
    memo->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    memo->setFocus(Qt::TabFocusReason);
    testing::typeText(memo, QString("alérgico a amendoim; ção; 5 µg"));
    // The micro sign stays as typed while every letter around it is upper-cased.
    QCOMPARE(memo->text(), QString("ALÉRGICO A AMENDOIM; ÇÃO; 5 µG"));
}

void MemoTest::pastedTextUpperCase()
{
    FieldHost host;
    auto* memo = host.add(new Memo);
    memo->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    memo->setFocus(Qt::TabFocusReason);
    QGuiApplication::clipboard()->setText(QString("linha um\nlinha dois"));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // A clipboard text with a bare LF is stored with CR LF and upper-cased like typed text.
    QCOMPARE(memo->text(), QString("LINHA UM\r\nLINHA DOIS"));
}

void MemoTest::programTextKeptUntilEdited_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("afterTyping"); // "x" typed at the end

    QTest::newRow("CR LF lines") << "Linha 1\r\nlinha 2" << "Linha 1\r\nlinha 2X";
    // A stored bare LF survives `setText`, but after one keystroke the whole text is reported with
    // CR LF.
    QTest::newRow("LF lines") << "a\nb" << "a\r\nbX";
    QTest::newRow("no-break space") << QString("a\u00a0b") << QString("a\u00a0bX");
    // The bytes Windows-1252 leaves unassigned arrive as C1 controls and must survive an edit.
    QTest::newRow("unassigned bytes") << QString("A\u0081B\u008D\u008F\u0090\u009D") << QString("A\u0081B\u008D\u008F\u0090\u009DX");
    QTest::newRow("empty") << "" << "X";
}

void MemoTest::programTextKeptUntilEdited()
{
    QFETCH(QString, stored);
    QFETCH(QString, afterTyping);

    FieldHost host;
    auto* memo = host.add(new Memo);
    memo->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    memo->setText(stored);
    QCOMPARE(memo->text(), stored);
    // Setting text from the program does not mark the Memo modified. Only the later keystroke
    // does.
    QVERIFY(!memo->isModified());

    memo->setFocus(Qt::TabFocusReason);
    // Moves the cursor to the end so the typed letter is appended, which the expected texts rely
    // on.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "x");
    QVERIFY(memo->isModified());
    QCOMPARE(memo->text(), afterTyping);
}

void MemoTest::tabMovesOn()
{
    FieldHost host;
    auto* memo = host.add(new Memo);
    QVERIFY(host.showActive());
    memo->setFocus(Qt::TabFocusReason);
    // Tab leaves the text empty and moves focus to the host's next widget.
    QTest::keyClick(memo, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.next);
    QCOMPARE(memo->text(), QString());
}

void MemoTest::longLinesWrapUnderAScrollBar()
{
    FieldHost host;
    auto* memo = host.add(new Memo);
    memo->setFixedSize(200, 60);
    QVERIFY(host.showActive());
    // The scroll bar is there before the text needs it.
    QVERIFY(memo->verticalScrollBar()->isVisible());
    // 20 letters, a space and 60 letters make one paragraph that must wrap onto more than two
    // lines in a 200-pixel-wide Memo. No horizontal scroll bar appears.
    memo->setText(QString(20, u'w') + " " + QString(60, u'w'));
    QCOMPARE(memo->blockCount(), 1);
    QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 2);
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
}

void MemoTest::readOnlyTakesNoTyping()
{
    FieldHost host;
    auto* memo = host.add(new Memo);
    memo->setText("PRONTUÁRIO");
    // Read-only is set before the window is shown. Letters and Return are then ignored and the
    // modified flag stays false.
    memo->setReadOnly(true);
    QVERIFY(host.showActive());
    memo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(memo, "x");
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->text(), QString("PRONTUÁRIO"));
    QVERIFY(!memo->isModified());
}

VORLU_QTEST_MAIN(MemoTest)
#include "MemoTest.moc"
