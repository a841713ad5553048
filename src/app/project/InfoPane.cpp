/*
 * Shows the parameter grid's annotation, followed by the selected channel's poll-budget lines
 * after a blank line. Each setter stores its state and then rebuilds the whole text through
 * showText, which asks the selection callback again every time.
 */
#include "project/InfoPane.h"

#include "mapping/PollBudget.h"
#include "model/CHartbus.h"

#include <QFont>

namespace korvan::gui {

InfoPane::InfoPane(Selection selection, QWidget* parent)
    : QPlainTextEdit(parent), selection_(std::move(selection)) {
    setReadOnly(true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(12);
    setFont(font);
    setAccessibleName(QStringLiteral("Info"));
}

void InfoPane::setAnnotation(const QString& text) {
    annotation_ = text;
    showText();
}

void InfoPane::refresh() {
    showText();
}

void InfoPane::hold(bool held) {
    held_ = held;
    showText();
}

void InfoPane::showText() {
    QString text = annotation_;
    // A held pane or an empty callback skips the selection query entirely, so only the annotation
    // is shown.
    const std::optional<TreeTag> selection = held_ || !selection_ ? std::nullopt : selection_();
    if (selection && selection->kind == TreeItemKind::Channel && selection->channel != nullptr) {
        QStringList lines;
        for (const std::string& line : budgetLines(PollBudget::ofChannel(*selection->channel)))
            lines.push_back(QString::fromStdString(line));
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + lines.join(QLatin1Char('\n'));
    }
    // Replacing the text only when it differs leaves the cursor and scroll position alone on
    // repeated refreshes.
    if (toPlainText() != text)
        setPlainText(text);
}

} // namespace korvan::gui
