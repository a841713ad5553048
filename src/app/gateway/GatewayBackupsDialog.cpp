/*
 * Lists the backup files found in one folder as rows of gateway, model and time, and keeps each
 * file's path in column 0's user data and tooltip. The selection decides whether Open and Restore
 * are enabled. A double-click, Open and Restore each emit the selected path as a signal for the
 * owner to act on, while Close rejects the dialog.
 */
#include "gateway/GatewayBackupsDialog.h"

#include "app/GatewayBackups.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvan::gui {

GatewayBackupsDialog::GatewayBackupsDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
    setObjectName(QStringLiteral("GatewayBackupsDialog"));
    setWindowTitle(QStringLiteral("Gateway Backups"));
    setAccessibleName(windowTitle());

    auto* where = new QLabel(QStringLiteral("Backups in %1").arg(folder_), this);
    where->setObjectName(QStringLiteral("folder"));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("backups"));
    list_->setAccessibleName(QStringLiteral("Backups"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels(
        {QStringLiteral("Gateway"), QStringLiteral("Model"), QStringLiteral("Date and Time")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Room beside the texts, so that the columns do not run into each other.
    list_->header()->setMinimumSectionSize(
        list_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 24);
    list_->setMinimumSize(520, 260);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &GatewayBackupsDialog::updateButtons);
    // Emits only when the item is both current and selected; an empty path sends nothing.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (const QString path = selectedPath(); !path.isEmpty())
            Q_EMIT openRequested(path);
    });

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(QStringLiteral("Open as Project"), QDialogButtonBox::ActionRole);
    restore_ = buttons->addButton(QStringLiteral("Restore..."), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    for (QPushButton* button : {open_, restore_, close})
        button->setAccessibleName(button->text());
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Open and Restore emit the path without checking it, relying on updateButtons to disable them
    // when nothing is selected.
    connect(open_, &QPushButton::clicked, this, [this] { Q_EMIT openRequested(selectedPath()); });
    connect(restore_, &QPushButton::clicked, this, [this] { Q_EMIT restoreRequested(selectedPath()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    // Filled before the dialog shows, so the first backup is already current when it opens.
    refresh();
}

void GatewayBackupsDialog::refresh() {
    // Clearing deletes the old items; the new rows follow the order in which listBackups returns
    // them.
    list_->clear();
    for (const BackupFile& backup : listBackups(folder_.toStdString())) {
        auto* item =
            new QTreeWidgetItem({QString::fromStdString(backup.gateway), QString::fromStdString(backup.model),
                                 QString::fromStdString(backup.time)});
        // The path is stored in the item, so selectedPath() reads it back without matching the
        // shown texts.
        item->setData(0, Qt::UserRole, QString::fromStdString(backup.path));
        item->setToolTip(0, QString::fromStdString(backup.path));
        list_->addTopLevelItem(item);
    }
    // Making the first row current also selects it, so Open and Restore start enabled whenever any
    // backup is listed; with none, both stay disabled.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    updateButtons();
}

QString GatewayBackupsDialog::selectedPath() const {
    const QTreeWidgetItem* item = list_->currentItem();
    // A current item that has been deselected counts as no selection and gives an empty path.
    return item != nullptr && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

void GatewayBackupsDialog::updateButtons() {
    const bool chosen = !selectedPath().isEmpty();
    open_->setEnabled(chosen);
    restore_->setEnabled(chosen);
}

} // namespace korvan::gui
