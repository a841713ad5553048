#pragma once

#include "link/ProductComparison.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace korvan::gui {

// What a verify found: a line saying the gateway holds the project, or the differences in a
// list (where, the project's value, the gateway's). A double click on a difference asks for
// its item in the project tree. After a download whose verify found differences, the window
// offers "Restore the backup".
class VerifyResultDialog : public QDialog {
    Q_OBJECT
public:
    VerifyResultDialog(std::vector<ProductDifference> differences, bool offerRestore,
                     QWidget* parent = nullptr);

    [[nodiscard]] QLabel* summary() const { return summary_; }
    [[nodiscard]] QTreeWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* restoreButton() const { return restore_; }
    [[nodiscard]] QPushButton* closeButton() const { return close_; }
    [[nodiscard]] const std::vector<ProductDifference>& differences() const { return differences_; }

Q_SIGNALS:
    // The difference at this row was double-clicked.
    void differenceActivated(const korvan::DifferenceTarget& target);
    // "Restore the backup" was pressed (the window has closed).
    void restoreRequested();

private:
    void buildList();

    std::vector<ProductDifference> differences_;
    QLabel* summary_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace korvan::gui
