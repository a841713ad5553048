#pragma once

#include "app/ProjectTreeEditor.h"

#include <QDialog>
#include <optional>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace korvan {
class CommandSelection;
class Prompt;
} // namespace korvan

namespace korvan::gui {

// "Select the command": the offered and chosen HART commands of a node, over the core's
// CommandSelection. The two lists show the core's lists; each entry carries its command
// number in Qt::UserRole, so entries are told apart by number, not by text, and the
// catalogue's name of its command as its tooltip. A filter field above the command list
// hides the entries the core's filter rule does not keep.
//
// From the keyboard: the filter has the focus when the dialog opens; typing picks the number
// typed (or, for words, the first entry kept); Up and Down there move through the command list;
// Enter there moves the picked entry right and empties the filter, or, with an empty filter,
// presses OK. In the command list Enter moves the current entry right; in the selected list
// Enter or Delete moves it back.
class CommandSelectionDialog : public QDialog {
    Q_OBJECT
public:
    CommandSelectionDialog(CommandSelection& selection, Prompt& prompt, QWidget* parent = nullptr);

    // ">>" and "<<": the selected entry of the left or the right list changes sides.
    void moveRight();
    void moveLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGridLayout* layOutLists(QLabel* filterLabel, QPushButton* right, QPushButton* left);
    void connectControls(QPushButton* right, QPushButton* left, QDialogButtonBox* buttons);
    void moveNumberRight(std::optional<int> number);
    void moveNumberLeft(std::optional<int> number);
    void showLists();
    void describeSelection(const QListWidget* list);
    // Hides the entries the filter does not keep and keeps a visible one current.
    void applyFilter();

    CommandSelection& selection_;
    Prompt& prompt_;
    QLineEdit* filter_ = nullptr;
    QListWidget* offered_ = nullptr;
    QListWidget* selected_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

// Add Command's chooser: runs the dialog modally over `parent`; the chosen flags on OK.
[[nodiscard]] ProjectTreeEditor::CommandChooser commandChooser(QWidget* parent, Prompt& prompt);

} // namespace korvan::gui
