/*
 * Tests TextEdit, a single-line field. Its char case applies to typed keys, pasted text and
 * input-method commits, while `setText` keeps text exactly as given. Upper case is applied only
 * where the capital can still be stored in Windows-1252. The last test checks that the `entered`
 * and `exited` signals fire only on real focus moves into or out of the field, not on window
 * activation changes.
 */
#include "FieldHost.h"

#include "forms/controls/TextEdit.h"
#include "toolkit/testing/QtTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>

using namespace vorlu::controls;
using vorlu::controls::testing::FieldHost;

// Registers CharCase with the meta-type system so a Qt Test data column can hold it.
Q_DECLARE_METATYPE(vorlu::controls::CharCase)

class TextEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::pinBrazilianLocale(); }

    void typedLettersConverted_data();
    void typedLettersConverted();
    void programTextKeptAsGiven();
    void pastedTextConverted();
    void inputMethodTextConverted();
    void enterAndExitSignals();
};

// Table of typed keys against the expected text per char case. "ß" stays one letter instead of
// becoming "SS". "µ" and "ƒ" keep their case, while "ÿ š ž œ" gain capitals that Windows-1252
// holds. Letters outside Windows-1252, such as "łódź", are still converted.
void TextEditTest::typedLettersConverted_data()
{
    QTest::addColumn<CharCase>("charCase");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    QTest::newRow("name upper") << CharCase::Upper << "maria da silva" << "MARIA DA SILVA";
    QTest::newRow("accents upper") << CharCase::Upper << QString("joão conceição") << QString("JOÃO CONCEIÇÃO");
    QTest::newRow("apostrophe kept") << CharCase::Upper << "d'oeste 12" << "D'OESTE 12";
    QTest::newRow("sharp s stays one letter") << CharCase::Upper << QString("straße") << QString("STRAßE");
    // Capitals Windows-1252 has no byte for would make the text unstorable: the letter stays.
    QTest::newRow("micro sign and florin kept") << CharCase::Upper << QString("5 µg ƒ") << QString("5 µG ƒ");
    QTest::newRow("capitals windows-1252 holds") << CharCase::Upper << QString("ÿ š ž œ") << QString("Ÿ Š Ž Œ");
    QTest::newRow("letter outside windows-1252 still converted") << CharCase::Upper << QString("łódź") << QString("ŁÓDŹ");
    QTest::newRow("lower keeps the micro sign") << CharCase::Lower << QString("µG Š") << QString("µg š");
    QTest::newRow("e-mail lower") << CharCase::Lower << "Maria@Exemplo.COM" << "maria@exemplo.com";
    QTest::newRow("normal") << CharCase::Normal << "Maria" << "Maria";
}

void TextEditTest::typedLettersConverted()
{
    QFETCH(CharCase, charCase);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    FieldHost host;
    auto* edit = host.add(new TextEdit);
    edit->setCharCase(charCase);
    QVERIFY(host.showActive());
    edit->setFocus();
    // `typeText` is used so accented and non-ASCII characters reach the field as input.
    testing::typeText(edit, keys);
    QCOMPARE(edit->text(), text);
}

void TextEditTest::programTextKeptAsGiven()
{
    FieldHost host;
    auto* edit = host.add(new TextEdit);
    edit->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    edit->setText("Maria");
    QCOMPARE(edit->text(), QString("Maria"));
    // Typing converts only what is typed.
    edit->setFocus();
    // Moves the cursor to the end without selecting, so the typed keys append rather than replace.
    edit->end(false);
    QTest::keyClicks(edit, " x");
    // Only the typed "x" is upper-cased; the program's "aria" is left as it was.
    QCOMPARE(edit->text(), QString("Maria X"));
}

void TextEditTest::pastedTextConverted()
{
    FieldHost host;
    auto* edit = host.add(new TextEdit);
    edit->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    edit->setFocus();
    QGuiApplication::clipboard()->setText(QString("são paulo"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString("SÃO PAULO"));
}

void TextEditTest::inputMethodTextConverted()
{
    FieldHost host;
    auto* edit = host.add(new TextEdit);
    edit->setCharCase(CharCase::Upper);
    QVERIFY(host.showActive());
    edit->setFocus();
    // A dead key then a letter: the input method composes and commits "é".
    QInputMethodEvent compose(QString("´"), {});
    QApplication::sendEvent(edit, &compose);
    QInputMethodEvent commit;
    commit.setCommitString(QString("é"));
    QApplication::sendEvent(edit, &commit);
    // The composing "´" is not part of `text()`. Only the committed "é" lands in the field,
    // converted to "É".
    QCOMPARE(edit->text(), QString("É"));
}

void TextEditTest::enterAndExitSignals()
{
    FieldHost host;
    auto* edit = host.add(new TextEdit);
    QVERIFY(host.showActive());
    // Focus starts on the neighbour so that Backtab moves into the edit, which is a real entry.
    host.next->setFocus(Qt::TabFocusReason);
    int entered = 0;
    int exited = 0;
    // The counters are captured by reference. The test object is the context, so the connections
    // end with it.
    connect(edit, &LineField::entered, this, [&] { ++entered; });
    connect(edit, &LineField::exited, this, [&] { ++exited; });

    QTest::keyClick(host.next, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(entered, 1);
    QVERIFY(edit->isInside());

    // The window losing and regaining activation is neither an exit nor an entry.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &in);
    QCOMPARE(entered, 1);
    QCOMPARE(exited, 0);

    // Tab out is a real exit: one `exited` signal, and `isInside` turns false.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.next);
    QCOMPARE(exited, 1);
    QVERIFY(!edit->isInside());
}

VORLU_QTEST_MAIN(TextEditTest)
#include "TextEditTest.moc"
