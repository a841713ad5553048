/*
 * Shows one push button for each gateway model in `offered`, in a row beneath the banner. Clicking
 * a button stores that model and accepts the dialog. Each button's object name is its model's
 * text, and button() relies on this to find the button again.
 */
#include "shell/CDlgSelectDevice.h"

#include "shell/BannerDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// The order of this array is the left-to-right order of the buttons.
constexpr GatewayModel offered[] = {GatewayModel::Vela1hTcp, GatewayModel::Vela3hTcp,
                                    GatewayModel::Vela3hRtu};

// The size is passed explicitly, so the model's name does not need a terminating null.
QString modelText(GatewayModel model) {
    return QString::fromUtf8(modelName(model).data(), static_cast<qsizetype>(modelName(model).size()));
}

} // namespace

CDlgSelectDevice::CDlgSelectDevice(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Device"));
    setAccessibleName(windowTitle());
    QVBoxLayout* layout = layOutBelowBanner(*this, 0);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(16);
    for (GatewayModel model : offered) {
        const QString name = modelText(model);
        auto* button = new QPushButton(name, this);
        // button() finds the widget through this object name, so the name has to match modelText
        // exactly.
        button->setObjectName(name);
        button->setAccessibleName(name);
        button->setMinimumHeight(40);
        // The model is captured by value, so each button's lambda carries its own model into pick.
        connect(button, &QPushButton::clicked, this, [this, model] { pick(model); });
        buttons->addWidget(button);
    }
    // The stretches above and below the row centre the buttons in the space under the banner.
    layout->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // Enter confirms the dialog with the first model.
    QPushButton* first = button(GatewayModel::Vela1hTcp);
    first->setDefault(true);
    first->setFocus();
}

QPushButton* CDlgSelectDevice::button(GatewayModel model) const {
    return findChild<QPushButton*>(modelText(model));
}

// model_ is set before accept, so it already holds the choice when exec returns Accepted.
void CDlgSelectDevice::pick(GatewayModel model) {
    model_ = model;
    accept();
}

} // namespace korvan::gui
