/*
 * Drives the shell's dialogs through real clicks and keys: the device chooser and the start-up
 * choice built on it, and the mode dialog with its effect on the action table. It also covers the
 * paged wizard, the flag file that decides whether the wizard appears, and the pixel layout the
 * wizard computes for a screen's resolution. Modal dialogs run their own event loop, so
 * ModalDriver is given a callback that acts on the modal widget once it appears. Wizards from
 * showWizardIfDue are watched through QPointer, since closing one deletes it, and QTRY_VERIFY
 * waits for that deletion.
 */
#include "ModalDriver.h"
#include "app/AppState.h"
#include "session/ActionTable.h"
#include "shell/CDlgSelectDevice.h"
#include "shell/CDlgSelectMode.h"
#include "shell/CWizard.h"
#include "shell/StartUp.h"
#include "shell/WizardLayout.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <functional>

using namespace korvan;
using namespace korvan::gui;

// Lets GatewayModel be used in QTest data columns and QFETCH.
Q_DECLARE_METATYPE(korvan::GatewayModel)

namespace {

// Clicks Next the given number of times; zero or a negative count clicks nothing.
void clickNext(CWizard& wizard, int times) {
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(wizard.nextButton(), Qt::LeftButton);
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachDeviceButtonPicksItsModel_data() {
        QTest::addColumn<GatewayModel>("model");
        QTest::newRow("Vela-1H-TCP") << GatewayModel::Vela1hTcp;
        QTest::newRow("Vela-3H-TCP") << GatewayModel::Vela3hTcp;
        QTest::newRow("Vela-3H-RTU") << GatewayModel::Vela3hRtu;
    }
    void eachDeviceButtonPicksItsModel() {
        QFETCH(GatewayModel, model);
        CDlgSelectDevice dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Device"));
        // Shown without exec(), so a click on a model button accepts the dialog and sets result()
        // directly.
        dialog.show();
        QTest::mouseClick(dialog.button(model), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.model(), model);
    }

    // Return accepts with Vela1hTcp, and a rejected dialog reports GatewayModel::None.
    void enterInTheDeviceDialogPicksVela1hTcpAndEscapeCancels() {
        CDlgSelectDevice entered;
        entered.show();
        // Waiting for activation makes sure focusWidget() has a widget to receive the key.
        QVERIFY(QTest::qWaitForWindowActive(&entered));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(entered.result(), int(QDialog::Accepted));
        QCOMPARE(entered.model(), GatewayModel::Vela1hTcp);

        CDlgSelectDevice escaped;
        escaped.show();
        QVERIFY(QTest::qWaitForWindowActive(&escaped));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(escaped.result(), int(QDialog::Rejected));
        QCOMPARE(escaped.model(), GatewayModel::None);
    }

    void startUpTakesThePresetOrAsksTheDeviceDialog() {
        // A preset model is returned without showing any dialog.
        QCOMPARE(chooseModel(GatewayModel::Vela3hRtu), std::optional(GatewayModel::Vela3hRtu));

        {
            // chooseModel runs the dialog modally and returns only after this callback has closed
            // it.
            test::ModalDriver driver([](QWidget* modal) {
                auto* dialog = qobject_cast<CDlgSelectDevice*>(modal);
                QVERIFY(dialog != nullptr);
                QTest::mouseClick(dialog->button(GatewayModel::Vela3hTcp), Qt::LeftButton);
            });
            QCOMPARE(chooseModel(std::nullopt), std::optional(GatewayModel::Vela3hTcp));
        }
        {
            // Key_Enter gives the same Vela1hTcp result as Return.
            test::ModalDriver driver(
                [](QWidget* modal) { QTest::keyClick(modal->focusWidget(), Qt::Key_Enter); });
            QCOMPARE(chooseModel(std::nullopt), std::optional(GatewayModel::Vela1hTcp));
        }
        {
            // Closing the dialog any other way ends the program.
            test::ModalDriver driver([](QWidget* modal) { modal->close(); });
            QCOMPARE(chooseModel(std::nullopt), std::nullopt);
        }
    }

    void theModeDialogOpensOnTheCurrentModeAndOkApplies() {
        AppState state;
        state.model = GatewayModel::Vela3hRtu;
        state.serialDebugAllowed = true;
        // What the mode offers is the action table's.
        const auto offered = [&state] { return offeredActions(situationOf(state)); };
        {
            // A default AppState is in Config mode, so the Config button starts checked.
            CDlgSelectMode dialog(state);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Korvan"));
            QVERIFY(dialog.configButton()->isChecked());
            dialog.show();
            QTest::mouseClick(dialog.debugButton(), Qt::LeftButton);
            // Calling accept() directly applies the checked mode as OK does; the dialog is
            // destroyed before state is read.
            dialog.accept();
        }
        QCOMPARE(state.mode, WorkMode::Debug);
        // Debug mode on a serial model with serialDebugAllowed offers the three debug tools and
        // neither transfer.
        QVERIFY(offered().showMemory && offered().diagnose && offered().serialDebug);
        QVERIFY(!offered().download && !offered().upload);

        // Cancel changes nothing, whatever was chosen.
        {
            // The dialog now opens on Debug, the mode saved by the previous accept.
            CDlgSelectMode dialog(state);
            QVERIFY(dialog.debugButton()->isChecked());
            dialog.show();
            QTest::mouseClick(dialog.configButton(), Qt::LeftButton);
            dialog.reject();
        }
        QCOMPARE(state.mode, WorkMode::Debug);
        QVERIFY(offered().showMemory);

        {
            CDlgSelectMode dialog(state);
            dialog.show();
            QTest::mouseClick(dialog.configButton(), Qt::LeftButton);
            // The OK button comes from the dialog's QDialogButtonBox, and its accessible name is
            // part of what is checked.
            QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QCOMPARE(ok->accessibleName(), QStringLiteral("OK"));
            QTest::mouseClick(ok, Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(state.mode, WorkMode::Config);
        QVERIFY(offered().download && offered().upload && !offered().showMemory && !offered().serialDebug);
    }

    void theWizardPagesWithBackAndNext() {
        // A 3H-TCP wizard opens on page 0 at 840x729 with Back disabled; the box is ticked but
        // hidden until the last page.
        CWizard wizard(GatewayModel::Vela3hTcp);
        wizard.show();
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Korvan"));
        QCOMPARE(wizard.size(), QSize(840, 729));
        QCOMPARE(wizard.page(), 0);
        QVERIFY(!wizard.backButton()->isEnabled());
        QVERIFY(wizard.nextButton()->isEnabled());
        QVERIFY(wizard.showAgainBox()->isChecked());
        QVERIFY(!wizard.showAgainBox()->isVisible());
        QCOMPARE(wizard.pagePicture(), QStringLiteral(":/wizard/tcp-0.svg"));

        clickNext(wizard, 1);
        QCOMPARE(wizard.page(), 1);
        QVERIFY(wizard.backButton()->isEnabled());
        // Five more clicks reach page 6, the last, where Next turns off and the box appears.
        clickNext(wizard, 5);
        QCOMPARE(wizard.page(), 6);
        QCOMPARE(wizard.pagePicture(), QStringLiteral(":/wizard/tcp-6.svg"));
        QVERIFY(!wizard.nextButton()->isEnabled());
        QVERIFY(wizard.showAgainBox()->isVisible());

        // Leaving the last page hides the box again and re-enables Next.
        QTest::mouseClick(wizard.backButton(), Qt::LeftButton);
        QCOMPARE(wizard.page(), 5);
        QVERIFY(wizard.nextButton()->isEnabled());
        QVERIFY(!wizard.showAgainBox()->isVisible());
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(wizard.backButton(), Qt::LeftButton);
        QCOMPARE(wizard.page(), 0);
        QVERIFY(!wizard.backButton()->isEnabled());
    }

    void theSerialModelHasItsOwnPictures() {
        // Both TCP models share the tcp pictures; only the RTU model uses rtu ones.
        CWizard wizard(GatewayModel::Vela3hRtu);
        QCOMPARE(wizard.pagePicture(), QStringLiteral(":/wizard/rtu-0.svg"));
        CWizard small(GatewayModel::Vela1hTcp);
        QCOMPARE(small.pagePicture(), QStringLiteral(":/wizard/tcp-0.svg"));
    }

    void theCheckBoxTogglesTheRememberedChoiceAndFitsTheWindow() {
        CWizard wizard(GatewayModel::Vela3hTcp);
        wizard.show();
        clickNext(wizard, 6);
        QCheckBox* box = wizard.showAgainBox();
        QCOMPARE(box->text(), QStringLiteral("Pop up the wizard next time."));
        // The box must lie wholly inside the window and be at least as wide as its text needs.
        QVERIFY(wizard.rect().contains(box->geometry()));
        QVERIFY(box->geometry().width() >= box->sizeHint().width());
        // The click lands 8 pixels in at half height; each click toggles showAgain(), from ticked
        // to cleared and back.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!wizard.showAgain());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(wizard.showAgain());
    }

    void theWizardStaysAwayOnceClosedWithTheBoxCleared() {
        test::TempDir folder;
        const std::string config = folder.file("config.ini");
        // With the flag file absent the wizard is due: it comes back shown, modal and parentless.
        QPointer<CWizard> wizard = showWizardIfDue(GatewayModel::Vela3hTcp, nullptr, config);
        QVERIFY(wizard);
        QVERIFY(wizard->isVisible());
        QVERIFY(wizard->isModal());
        clickNext(*wizard, 6);
        QTest::mouseClick(wizard->showAgainBox(), Qt::LeftButton, {}, QPoint(8, 10));
        QTest::mouseClick(wizard->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(wizard.isNull()); // deleted once closed
        // Closing with the box cleared writes Wizerd=true, and after that showWizardIfDue returns
        // nullptr.
        QVERIFY(test::readFile(config).find("Wizerd=true") != std::string::npos);
        QVERIFY(showWizardIfDue(GatewayModel::Vela3hTcp, nullptr, config) == nullptr);
    }

    void theWizardShowsAgainWhenClosedWithTheBoxTicked() {
        test::TempDir folder;
        const std::string config = folder.file("config.ini");
        QPointer<CWizard> wizard = showWizardIfDue(GatewayModel::Vela3hRtu, nullptr, config);
        QVERIFY(wizard);
        clickNext(*wizard, 6);
        // With the box still ticked nothing needs saving, so the flag file is never created.
        QTest::keyClick(wizard, Qt::Key_Escape); // the same as Close
        QTRY_VERIFY(wizard.isNull());
        QVERIFY(!std::ifstream(config).good()); // nothing written
        wizard = showWizardIfDue(GatewayModel::Vela3hRtu, nullptr, config);
        QVERIFY(wizard);
        QCOMPARE(wizard->page(), 0); // every showing starts at the first page
        wizard->close();
        QTRY_VERIFY(wizard.isNull());
    }

    // Only an absent key or exactly false shows the wizard; FALSE and false with a trailing blank
    // hide it as true does.
    void theFlagFileDecidesWhetherTheWizardShows_data() {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("shown");
        QTest::newRow("key false") << "[ITEMSTR]\nWizerd=false\n" << true;
        QTest::newRow("key absent") << "[ITEMSTR]\nOther=1\n" << true;
        QTest::newRow("key true") << "[ITEMSTR]\nWizerd=true\n" << false;
        QTest::newRow("capitals") << "[ITEMSTR]\nWizerd=FALSE\n" << false;
        QTest::newRow("trailing blank") << "[ITEMSTR]\nWizerd=false \n" << false;
    }
    void theFlagFileDecidesWhetherTheWizardShows() {
        QFETCH(QString, contents);
        QFETCH(bool, shown);
        test::TempDir folder;
        const std::string config = folder.file("config.ini");
        // The file holds the row's contents before the wizard is asked for.
        test::writeFile(config, contents.toStdString());
        QPointer<CWizard> wizard = showWizardIfDue(GatewayModel::Vela1hTcp, nullptr, config);
        // A null QPointer means showWizardIfDue declined to show the wizard.
        QCOMPARE(!wizard.isNull(), shown);
        if (wizard)
            wizard->close();
        // No flag file at all (no program directory): no wizard.
        QVERIFY(showWizardIfDue(GatewayModel::Vela1hTcp, nullptr, std::string()) == nullptr);
    }

    void aFlagFileThatCannotBeWrittenOnlyBringsTheWizardBack() {
        test::TempDir folder;
        // The folder named in the path does not exist, so the flag cannot be written.
        const std::string config = folder.file("no-such-folder/config.ini");
        QPointer<CWizard> wizard = showWizardIfDue(GatewayModel::Vela3hTcp, nullptr, config);
        QVERIFY(wizard);
        clickNext(*wizard, 6);
        QTest::mouseClick(wizard->showAgainBox(), Qt::LeftButton, {}, QPoint(8, 10));
        QTest::mouseClick(wizard->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(wizard.isNull());
        // The failed write is not reported; the wizard is simply due again.
        QVERIFY(showWizardIfDue(GatewayModel::Vela3hTcp, nullptr, config) != nullptr);
    }

    void theWizardLayoutFollowsTheScreenFactor() {
        // The factor moves in steps: 119 still gives 1.0, 120 gives 1.25 and 144 gives 1.5, and
        // anything below 96 stays at 1.
        QCOMPARE(wizardScreenFactor(96, 96), 1.0);
        QCOMPARE(wizardScreenFactor(72, 72), 1.0); // never below 1
        QCOMPARE(wizardScreenFactor(119, 119), 1.0);
        QCOMPARE(wizardScreenFactor(120, 120), 1.25);
        QCOMPARE(wizardScreenFactor(144, 144), 1.5);

        // The third argument is the width of the check box text.
        const WizardLayout at96 = wizardLayout(96, 96, 150);
        QCOMPARE(at96.picture, (PixelRect{0, 0, 840, 620}));
        QCOMPARE(at96.back, (PixelRect{432, 664, 126, 26}));
        QCOMPARE(at96.next, (PixelRect{562, 664, 126, 26}));
        QCOMPARE(at96.close, (PixelRect{702, 664, 126, 26}));
        // 652 + 188 = 840, so the box ends at the window's right edge.
        QCOMPARE(at96.showAgain, (PixelRect{652, 642, 188, 20})); // cut at the window's edge

        // At 144 the buttons move up to y 657 and the box widens to 282, still ending at 840 since
        // 558 + 282 = 840.
        const WizardLayout at144 = wizardLayout(144, 144, 150);
        QCOMPARE(at144.back.y, 657);
        QCOMPARE(at144.showAgain, (PixelRect{558, 630, 282, 20}));

        // A wider text moves the box left so that it is never cut.
        const WizardLayout wide = wizardLayout(96, 96, 230);
        // A 230-wide text puts the box 8 pixels in from the right: 840 - 8 - 230 = 602.
        QCOMPARE(wide.showAgain.x, 840 - 8 - 230);
        QVERIFY(wide.showAgain.x + wide.showAgain.width <= 840);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
