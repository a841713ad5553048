#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace korvan::gui {

// Tool / "Gateway Backups…": the backups the downloads made, newest first (gateway, model,
// date and time), from where one is opened as a project or restored into the gateway.
class GatewayBackupsDialog : public QDialog {
    Q_OBJECT
public:
    explicit GatewayBackupsDialog(const QString& folder, QWidget* parent = nullptr);

    // Lists the folder again.
    void refresh();
    [[nodiscard]] QTreeWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* openButton() const { return open_; }
    [[nodiscard]] QPushButton* restoreButton() const { return restore_; }
    // The path of the selected backup, empty when none is selected.
    [[nodiscard]] QString selectedPath() const;

Q_SIGNALS:
    void openRequested(const QString& path);
    void restoreRequested(const QString& path);

private:
    void updateButtons();

    QString folder_;
    QTreeWidget* list_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* restore_ = nullptr;
};

} // namespace korvan::gui
