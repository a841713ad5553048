/*
 * Drives the packed ASCII and IEEE 754 float converter windows through their widgets with QTest
 * keystrokes and clicks, then reads the opposite field and the messages a ScriptedPrompt recorded.
 * Each data-driven pair fills rows in a _data slot, and the slot of the same name reads them back
 * with QFETCH, building a fresh prompt and window per row so nothing carries over between rows.
 * The remaining slots check that bad input keeps earlier values, that Escape and Return leave the
 * windows open, that the main window reuses one instance of each converter, and the titles and
 * accessible names.
 */
#include "TestLocale.h"
#include "WindowFixture.h"
#include "support/ScriptedPrompt.h"
#include "tools/CDlgIEEE754FloatTrans.h"
#include "tools/CDlgPacketASCIITranslate.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace korvan;

namespace {

// Turns the prompt's recorded std::string messages into a QStringList, so QCOMPARE can print both
// sides when a row fails; an empty recording gives an empty list, which matches the rows that
// expect no message.
QStringList shown(const test::ScriptedPrompt& prompt) {
    QStringList texts;
    for (const std::string& text : prompt.shown)
        texts << QString::fromStdString(text);
    return texts;
}

} // namespace

class ConvertersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Under de_DE.UTF-8 too (see CMakeLists.txt): the same texts in every locale.
    void initTestCase() { test::expectAskedLocale(); }
    void packing_data();
    void packing();
    void unpacking_data();
    void unpacking();
    void floatToBytes_data();
    void floatToBytes();
    void bytesToFloat_data();
    void bytesToFloat();
    void notANumberKeepsThePreviousValue();
    void enterAndEscapeKeepTheWindowsOpen();
    void mainWindowShowsEachConverterOnce();
    void accessibleNames();
};

// Packing works on four characters at a time, each turned into six bits, so four characters give
// three bytes: A, B, C and D are 1, 2, 3 and 4, so 000001 000010 000011 000100 regroups as 04 20
// C4.
void ConvertersTest::packing_data() {
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("four characters") << "ABCD"
                                     << "04 20 C4" << QStringList{};
    // Short text is padded with spaces to four characters, a space being 100000: "AB  " packs to
    // 000001 000010 100000 100000, which is 04 28 20.
    QTest::newRow("padded with spaces") << "AB"
                                        << "04 28 20" << QStringList{};
    // Lower case is taken as upper case and padded: "ABC " packs to 04 20 E0.
    QTest::newRow("lower case") << "abc"
                                << "04 20 E0" << QStringList{};
    // A character outside the packable set gives two messages, and the hex field stays empty.
    QTest::newRow("illegal character") << "A~"
                                       << "" << QStringList{"Has Illegal char", "Illegal data"};
    // Empty input is refused with one message rather than packed to nothing.
    QTest::newRow("empty") << ""
                           << "" << QStringList{"Illegal data"};
}

void ConvertersTest::packing() {
    QFETCH(QString, ascii);
    QFETCH(QString, hex);
    QFETCH(QStringList, messages);
    test::ScriptedPrompt prompt;
    // The window reports through the prompt it is given, so the test can read its messages without
    // a real dialog appearing.
    gui::CDlgPacketASCIITranslate window(prompt);
    window.show();
    QTest::keyClicks(window.asciiText(), ascii);
    QTest::mouseClick(window.packButton(), Qt::LeftButton);
    QCOMPARE(window.hexText()->toPlainText(), hex);
    QCOMPARE(shown(prompt), messages);
}

void ConvertersTest::unpacking_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QStringList>("messages");
    // Unpacking keeps the padding spaces, so the round trip of "AB" comes back as four characters.
    QTest::newRow("with the added spaces") << "04 28 20"
                                           << "AB  " << QStringList{};
    QTest::newRow("lower case hex") << "04 20 c4"
                                    << "ABCD" << QStringList{};
    // Hex input must come in whole groups of three bytes; two bytes, like empty input, is refused
    // as a wrong length.
    QTest::newRow("two bytes") << "04 20"
                               << "kept" << QStringList{"Incorrect data length"};
    // Bytes must be written as space-separated pairs; run-together hex is refused as illegal
    // rather than as a wrong length.
    QTest::newRow("not byte text") << "0420C4"
                                   << "kept" << QStringList{"Illegal data"};
    QTest::newRow("empty") << ""
                           << "kept" << QStringList{"Incorrect data length"};
}

void ConvertersTest::unpacking() {
    QFETCH(QString, hex);
    QFETCH(QString, ascii);
    QFETCH(QStringList, messages);
    test::ScriptedPrompt prompt;
    gui::CDlgPacketASCIITranslate window(prompt);
    window.show();
    // Seeding the ASCII field lets the failing rows prove that a refused unpack leaves the field
    // untouched, since their expected text is this "kept".
    window.asciiText()->setPlainText(QStringLiteral("kept"));
    QTest::keyClicks(window.hexText(), hex);
    QTest::mouseClick(window.unpackButton(), Qt::LeftButton);
    QCOMPARE(window.asciiText()->toPlainText(), ascii);
    QCOMPARE(shown(prompt), messages);
}

void ConvertersTest::floatToBytes_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("hex");
    // Single precision, big-endian byte order: 1 has sign 0 and biased exponent 127, giving 3F 80
    // 00 00.
    QTest::newRow("one") << "1"
                         << "3F 80 00 00";
    QTest::newRow("pi") << "3.14159274"
                        << "40 49 0F DB";
    // -2 sets the sign bit and has biased exponent 128 with an empty fraction, giving C0 00 00 00.
    QTest::newRow("minus two") << "-2"
                               << "C0 00 00 00";
}

void ConvertersTest::floatToBytes() {
    QFETCH(QString, number);
    QFETCH(QString, hex);
    test::ScriptedPrompt prompt;
    gui::CDlgIEEE754FloatTrans window(prompt);
    window.show();
    // The float field starts at "0", so it is cleared first, or the typed digits would be appended
    // to it.
    window.floatField()->clear();
    QTest::keyClicks(window.floatField(), number);
    QTest::mouseClick(window.toBytesButton(), Qt::LeftButton);
    QCOMPARE(window.hexField()->text(), hex);
    // A valid number must convert without any message.
    QVERIFY(prompt.shown.empty());
}

void ConvertersTest::bytesToFloat_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("minus two") << "C0 00 00 00"
                               << "-2" << QStringList{};
    QTest::newRow("lower case") << "3f 80 00 00"
                                << "1" << QStringList{};
    // The float is shown to six significant digits, so the pattern of the nearest single to pi
    // reads back as 3.14159.
    QTest::newRow("pi, six digits") << "40 49 0F DB"
                                    << "3.14159" << QStringList{};
    // As in the packed converter, bytes without spaces and fewer than four bytes are both refused,
    // and the float field keeps its seeded 7.5.
    QTest::newRow("no spaces") << "3F800000"
                               << "7.5" << QStringList{"Illegal input data"};
    QTest::newRow("three bytes") << "3F 80 00"
                                 << "7.5" << QStringList{"Illegal input data"};
}

void ConvertersTest::bytesToFloat() {
    QFETCH(QString, hex);
    QFETCH(QString, number);
    QFETCH(QStringList, messages);
    test::ScriptedPrompt prompt;
    gui::CDlgIEEE754FloatTrans window(prompt);
    window.show();
    // Seeds a value that none of the valid rows produces, so a refused row can be told apart by
    // the field still reading 7.5.
    window.floatField()->setText(QStringLiteral("7.5"));
    QTest::keyClicks(window.hexField(), hex);
    QTest::mouseClick(window.toFloatButton(), Qt::LeftButton);
    QCOMPARE(window.floatField()->text(), number);
    QCOMPARE(shown(prompt), messages);
}

void ConvertersTest::notANumberKeepsThePreviousValue() {
    test::ScriptedPrompt prompt;
    gui::CDlgIEEE754FloatTrans window(prompt);
    window.show();
    window.floatField()->setText(QStringLiteral("1"));
    // A first valid conversion stores 1 as the window's value, and the later failure is measured
    // against it.
    QTest::mouseClick(window.toBytesButton(), Qt::LeftButton);
    window.floatField()->setText(QStringLiteral("one"));
    QTest::mouseClick(window.toBytesButton(), Qt::LeftButton);
    QCOMPARE(shown(prompt), QStringList{"Enter a number."});
    // The conversion worked on the value before; the typed text stays to be mended.
    QCOMPARE(window.hexField()->text(), QStringLiteral("3F 80 00 00"));
    QCOMPARE(window.floatField()->text(), QStringLiteral("one"));
    // value() holds the last number that parsed, not the text in the field.
    QCOMPARE(window.value(), 1.0F);

    // With "one" still in the float field, converting from bytes shows the same message a second
    // time, yet still writes -2 into the float field.
    window.hexField()->setText(QStringLiteral("C0 00 00 00"));
    QTest::mouseClick(window.toFloatButton(), Qt::LeftButton);
    QCOMPARE(shown(prompt), (QStringList{"Enter a number.", "Enter a number."}));
    QCOMPARE(window.floatField()->text(), QStringLiteral("-2"));
}

void ConvertersTest::enterAndEscapeKeepTheWindowsOpen() {
    test::ScriptedPrompt prompt;
    gui::CDlgPacketASCIITranslate ascii(prompt);
    gui::CDlgIEEE754FloatTrans ieee(prompt);
    // The braced list needs one element type, so both windows are cast to their common base
    // ConverterWindow.
    for (gui::ConverterWindow* window :
         {static_cast<gui::ConverterWindow*>(&ascii), static_cast<gui::ConverterWindow*>(&ieee)}) {
        window->show();
        // Keys sent before the window is exposed could go nowhere, which would let the visibility
        // checks pass without testing anything.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Escape, Return and keypad Enter are each sent to the window itself; it must still be
        // visible after each one.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(window, key);
            QVERIFY(window->isVisible());
        }
    }
    // Return typed into the float field must neither close the window nor trigger a conversion
    // that could prompt, as the empty recording below confirms.
    QTest::keyClick(ieee.floatField(), Qt::Key_Return);
    QVERIFY(ieee.isVisible());
    QVERIFY(prompt.shown.empty());
}

void ConvertersTest::mainWindowShowsEachConverterOnce() {
    // A full main window for one gateway model, so the converters are reached through its actions
    // and shortcuts.
    test::WindowFixture fixture(GatewayModel::Vela3hTcp);
    fixture.window->show();
    gui::CDlgPacketASCIITranslate* ascii = fixture.window->packedAsciiWindow();
    gui::CDlgIEEE754FloatTrans* ieee = fixture.window->floatWindow();
    QVERIFY(ascii != nullptr && ieee != nullptr);
    // The main window creates both converters up front but keeps them hidden until their action is
    // triggered.
    QVERIFY(!ascii->isVisible() && !ieee->isVisible());
    QCOMPARE(fixture.actions().packedAscii->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    QCOMPARE(fixture.actions().ieee754->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));

    fixture.actions().packedAscii->trigger();
    QVERIFY(ascii->isVisible());
    // Shown non-modal, so the converter can stay open beside the main window.
    QVERIFY(!ascii->isModal());
    ascii->asciiText()->setPlainText(QStringLiteral("ABCD"));
    // Closing only hides the window: triggering the action again shows the same object, text and
    // all.
    ascii->close();
    fixture.actions().packedAscii->trigger();
    // The same window comes back, with what it held.
    QCOMPARE(fixture.window->packedAsciiWindow(), ascii);
    QCOMPARE(ascii->asciiText()->toPlainText(), QStringLiteral("ABCD"));

    fixture.actions().ieee754->trigger();
    QVERIFY(ieee->isVisible());
    QVERIFY(!ieee->isModal());
}

void ConvertersTest::accessibleNames() {
    test::ScriptedPrompt prompt;
    gui::CDlgPacketASCIITranslate ascii(prompt);
    gui::CDlgIEEE754FloatTrans ieee(prompt);
    QCOMPARE(ascii.windowTitle(), QStringLiteral("Packed ASCII Translate"));
    QCOMPARE(ieee.windowTitle(), QStringLiteral("IEEE754 floating point conversion"));
    QCOMPARE(ascii.asciiText()->accessibleName(), QStringLiteral("ASCII"));
    QCOMPARE(ascii.hexText()->accessibleName(), QStringLiteral("Hex"));
    QCOMPARE(ascii.packButton()->accessibleName(), QStringLiteral("=>"));
    QCOMPARE(ascii.unpackButton()->accessibleName(), QStringLiteral("<="));
    QCOMPARE(ieee.floatField()->accessibleName(), QStringLiteral("Single precision floating point"));
    QCOMPARE(ieee.hexField()->accessibleName(), QStringLiteral("4 bytes hex data"));
    // The float field starts with the text "0".
    QCOMPARE(ieee.floatField()->text(), QStringLiteral("0"));
    // Screenshots are taken only when KORVAN_SHOTS is set, after filling both windows with sample
    // values from the rows above.
    if (qEnvironmentVariableIsSet("KORVAN_SHOTS")) {
        ascii.asciiText()->setPlainText(QStringLiteral("ABCD"));
        ascii.hexText()->setPlainText(QStringLiteral("04 20 C4"));
        ieee.hexField()->setText(QStringLiteral("40 49 0F DB"));
        ascii.show();
        ieee.show();
        ascii.grab().save(QStringLiteral("/tmp/gwd-ascii.png"));
        ieee.grab().save(QStringLiteral("/tmp/gwd-ieee.png"));
    }
}

QTEST_MAIN(ConvertersTest)
#include "converters_test.moc"
