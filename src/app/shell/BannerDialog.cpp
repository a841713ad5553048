/*
 * Builds the frame shared by the device and mode dialogs: it fixes the dialog's size, gives it a
 * vertical layout with no side or top margins, and puts the banner picture in as the layout's
 * first widget.
 */
#include "shell/BannerDialog.h"

#include "support/PictureView.h"

#include <QDialog>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

constexpr int dialogWidth = 480;
constexpr int dialogHeight = 300;

} // namespace

QVBoxLayout* layOutBelowBanner(QDialog& dialog, int bottomMargin) {
    dialog.setFixedSize(dialogWidth, dialogHeight);
    auto* layout = new QVBoxLayout(&dialog);
    // Left, top and right are zero so the banner runs from edge to edge; only the bottom margin is
    // the caller's.
    layout->setContentsMargins(0, 0, 0, bottomMargin);
    auto* banner = new PictureView(QStringLiteral(":/banner.svg"), &dialog);
    banner->setAccessibleName(QStringLiteral("Korvan"));
    // 300 / 2 = 150 pixels for the banner, which leaves the lower 150 for whatever the caller
    // adds.
    banner->setFixedHeight(dialogHeight / 2);
    layout->addWidget(banner);
    return layout;
}

} // namespace korvan::gui
