#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace korvan {
class Prompt;
}

namespace korvan::gui {

// The help window: the guide beside the program in a rich-text view of the program's own,
// so that Help / Content works on a machine without a web browser. Back and forward follow
// the links taken; the search field finds text on the page (Enter the next place, Shift+Enter
// the one before, from the end round to the start).
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page, or says which file is missing and leaves the window as it was.
    // With `section`, at the section with that anchor.
    bool openPage(const QString& path, Prompt& prompt, const QString& section = QString());
    // The next (or, backward, the previous) place the search field's text is found, wrapping
    // round the page; false when the page does not hold it.
    bool findText(bool backward = false);

    [[nodiscard]] QTextBrowser* browser() const { return browser_; }
    [[nodiscard]] QToolButton* backButton() const { return back_; }
    [[nodiscard]] QToolButton* forwardButton() const { return forward_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QLabel* searchResult() const { return searchResult_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Adds the search row to `bar`.
    void buildSearch(QHBoxLayout* bar);

    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* searchResult_ = nullptr;
};

} // namespace korvan::gui
