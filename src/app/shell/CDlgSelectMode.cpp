/*
 * Lets the user switch between Config and Debug with two radio buttons in a group beneath the
 * banner, plus OK and Cancel. The constructor checks the radio that matches the state's current
 * mode. Only accept writes the choice back into the AppState, so Cancel or closing the dialog
 * leaves the mode unchanged.
 */
#include "shell/CDlgSelectMode.h"

#include "app/AppState.h"
#include "shell/BannerDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvan::gui {

// state_ refers to the caller's AppState, which therefore has to outlive the dialog.
CDlgSelectMode::CDlgSelectMode(AppState& state, QWidget* parent)
    : QDialog(parent), state_(state), config_(new QRadioButton(QStringLiteral("Config"), this)),
      debug_(new QRadioButton(QStringLiteral("Debug"), this)) {
    setWindowTitle(QStringLiteral("Korvan"));
    setAccessibleName(windowTitle());
    QVBoxLayout* layout = layOutBelowBanner(*this, 12);

    auto* group = new QGroupBox(QStringLiteral("Select Mode"), this);
    group->setAccessibleName(group->title());
    auto* radios = new QHBoxLayout(group);
    config_->setAccessibleName(config_->text());
    debug_->setAccessibleName(debug_->text());
    radios->addStretch(1);
    radios->addWidget(config_);
    radios->addStretch(1);
    radios->addWidget(debug_);
    radios->addStretch(1);
    (state.mode == WorkMode::Debug ? debug_ : config_)->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Removes the mnemonic marker so that each accessible name is the plain label: "&OK" becomes
    // "OK".
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    // OK goes through the overridden accept, which stores the mode before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectMode::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectMode::reject);

    auto* lower = new QVBoxLayout;
    lower->setContentsMargins(24, 8, 24, 0);
    lower->addWidget(group);
    lower->addStretch(1);
    lower->addWidget(buttons);
    layout->addLayout(lower);
}

// Any state other than Debug checked is taken as Config.
void CDlgSelectMode::accept() {
    // What each mode offers follows from the mode through the action table.
    state_.mode = debug_->isChecked() ? WorkMode::Debug : WorkMode::Config;
    QDialog::accept();
}

} // namespace korvan::gui
