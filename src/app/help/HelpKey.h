#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace korvan {
class Prompt;
}

namespace korvan::gui {

// The guide's section that describes the window or pane a widget belongs to: the nearest
// of the widget and its parents that has a section of its own; "mainwindow" for none.
[[nodiscard]] QString helpTopicFor(const QWidget* widget);

// F1 anywhere in the program: the help window at the section of the window or pane that
// has the focus. Over a modal dialog the help window belongs to the dialog, so that it can be
// read and scrolled while the dialog waits.
class HelpKey : public QObject {
    Q_OBJECT
public:
    HelpKey(QWidget* mainWindow, Prompt& prompt);

    // The guide shown; the one beside the program unless set.
    void setPagePath(const QString& path) { path_ = path; }

    // Opens the guide at the section for the widget, as F1 pressed on it does.
    void showHelpFor(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mainWindow_;
    Prompt& prompt_;
    QString path_;
};

} // namespace korvan::gui
