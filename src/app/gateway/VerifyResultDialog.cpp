/*
 * Builds the dialog that reports a verify: a summary line, a list with one row per difference, and
 * a button box. The constructor keeps the differences and writes the summary from their count.
 * buildList then fills the list in the vector's own order, which a double click relies on to find
 * a row's difference again. The restore button is added only when the caller offers it and
 * something differs.
 */
#include "gateway/VerifyResultDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvan::gui {

VerifyResultDialog::VerifyResultDialog(std::vector<ProductDifference> differences, bool offerRestore,
                                   QWidget* parent)
    : QDialog(parent), differences_(std::move(differences)) {
    setObjectName(QStringLiteral("VerifyResultDialog"));
    setWindowTitle(QStringLiteral("Verify"));
    setAccessibleName(windowTitle());

    // The count chooses the text: 0 gives the one-line "holds the project", 1 gives "in 1 value",
    // and 3 gives "in 3 values".
    const auto count = static_cast<int>(differences_.size());
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    summary_->setText(
        count == 0 ? QStringLiteral("The gateway holds the project.")
                   : QStringLiteral("The gateway's configuration differs from the project in %1 %2. "
                                    "Double-click a difference to select its item in the project tree.")
                         .arg(count)
                         .arg(count == 1 ? QStringLiteral("value") : QStringLiteral("values")));
    summary_->setAccessibleName(QStringLiteral("Summary"));

    buildList();

    auto* buttons = new QDialogButtonBox(this);
    // Without differences there is nothing to restore, so even with offerRestore true the button
    // is not made and restoreButton() answers null.
    if (offerRestore && count > 0) {
        restore_ = buttons->addButton(QStringLiteral("Restore the backup"), QDialogButtonBox::ActionRole);
        restore_->setAccessibleName(restore_->text());
        // accept() runs before the signal, so a receiver of restoreRequested finds the dialog
        // already closed with an Accepted result.
        connect(restore_, &QPushButton::clicked, this, [this] {
            accept();
            Q_EMIT restoreRequested();
        });
    }
    // Close rejects, so exec() answers Rejected unless the restore button was used.
    close_ = buttons->addButton(QDialogButtonBox::Close);
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    // The minimum width keeps the lone summary line from making a narrow dialog when the list is
    // hidden.
    if (count == 0)
        summary_->setMinimumWidth(320);
}

// One row a difference; a double click selects its item in the project tree.
void VerifyResultDialog::buildList() {
    const auto count = static_cast<int>(differences_.size());
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("differences"));
    list_->setAccessibleName(QStringLiteral("Differences"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({QStringLiteral("Where"), QStringLiteral("Project"), QStringLiteral("Gateway")});
    for (const ProductDifference& difference : differences_)
        list_->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(difference.where),
                                                    QString::fromStdString(difference.first),
                                                    QString::fromStdString(difference.second)}));
    // The Where column takes the spare width, and the two value columns fit their contents.
    // Turning off last-section stretch keeps the Gateway column from growing instead.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    // The minimum section width is the width of the word "Gateway" plus 48 pixels, so a short
    // value never shrinks a column below its header text.
    list_->header()->setMinimumSectionSize(list_->fontMetrics().horizontalAdvance(QStringLiteral("Gateway")) +
                                           48);
    // The list is built even with no differences, so list() never answers null; it is only hidden
    // then.
    list_->setVisible(count > 0);
    list_->setMinimumSize(640, 240);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // indexOfTopLevelItem answers -1 for an item that is not at top level, and the range check
        // keeps the index inside differences_ before it is used.
        const int row = list_->indexOfTopLevelItem(item);
        if (row >= 0 && row < static_cast<int>(differences_.size()))
            Q_EMIT differenceActivated(differences_[static_cast<std::size_t>(row)].target);
    });
}

} // namespace korvan::gui
