#pragma once

#include "model/TreeTag.h"

#include <QPlainTextEdit>
#include <functional>
#include <optional>

namespace korvan::gui {

// The bottom pane's "Info" tab: the parameter grid's annotation of the cell, and under a
// selected channel its poll budget (how long a round of its commands takes). While an
// operation rewrites the project it shows the annotation only.
class InfoPane : public QPlainTextEdit {
    Q_OBJECT
public:
    // `selection` gives the tree's selection as it is now: a channel adds its budget.
    using Selection = std::function<std::optional<TreeTag>()>;
    explicit InfoPane(Selection selection, QWidget* parent = nullptr);

    void setAnnotation(const QString& text);
    // Shows the text again for the selection and the project as they are now.
    void refresh();
    void hold(bool held);

private:
    void showText();

    QString annotation_;
    Selection selection_;
    bool held_ = false;
};

} // namespace korvan::gui
