/*
 * Builds the help window: a row of back, forward and search controls over a QTextBrowser. openPage
 * checks the file and hands its URL, with an optional fragment, to the browser. The browser's
 * history signals enable and disable the arrows. The search buttons, and the filter that turns
 * Enter in the search field into a search, all end in findText, which searches from the cursor and
 * wraps once round the page.
 */
#include "help/HelpWindow.h"

#include "base/Prompt.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// All the window's tool buttons share this look, with the accessible name equal to the visible
// text. The icon comes from the parent's style, so parent must not be null.
QToolButton* toolButton(const QString& text, QStyle::StandardPixmap icon, const QString& tip,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAccessibleName(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Qt::Window makes it a top-level window even with a parent, so it moves on its own while
// findChild on the parent still finds it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Korvan Help"));
    setAccessibleName(windowTitle());

    back_ = toolButton(QStringLiteral("Back"), QStyle::SP_ArrowBack, QStringLiteral("Back (Alt+Left)"), this);
    forward_ = toolButton(QStringLiteral("Forward"), QStyle::SP_ArrowForward,
                          QStringLiteral("Forward (Alt+Right)"), this);
    back_->setShortcut(QKeySequence::Back);
    forward_->setShortcut(QKeySequence::Forward);
    // Both arrows start disabled; backwardAvailable and forwardAvailable from the browser turn
    // them on once there is history.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch();
    // buildSearch creates search_ and searchResult_, so it must run before the textChanged
    // connection below uses them.
    buildSearch(bar);

    browser_ = new QTextBrowser(this);
    browser_->setAccessibleName(QStringLiteral("Help page"));
    // Links to outside pages are handed to the system's handler, while links inside the guide stay
    // in the browser and join its history.
    browser_->setOpenExternalLinks(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);

    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    // Editing the search text clears an old "Not found", so the label never speaks about text that
    // is no longer in the field.
    connect(search_, &QLineEdit::textChanged, searchResult_, &QLabel::clear);
    resize(900, 700);
}

// The search field, its two arrows and the line that says what it found; Ctrl+F goes to it.
void HelpWindow::buildSearch(QHBoxLayout* bar) {
    search_ = new QLineEdit(this);
    search_->setAccessibleName(QStringLiteral("Search"));
    search_->setPlaceholderText(QStringLiteral("Search (Ctrl+F)"));
    search_->setClearButtonEnabled(true);
    search_->setToolTip(QStringLiteral("Enter finds the next place, Shift+Enter the one before"));
    // The filter lets eventFilter catch Enter before the line edit handles it.
    search_->installEventFilter(this);
    QToolButton* previous = toolButton(QStringLiteral("Previous"), QStyle::SP_ArrowUp,
                                       QStringLiteral("The place before (Shift+Enter)"), this);
    QToolButton* next = toolButton(QStringLiteral("Next"), QStyle::SP_ArrowDown,
                                   QStringLiteral("The next place (Enter)"), this);
    connect(next, &QToolButton::clicked, this, [this] { findText(false); });
    connect(previous, &QToolButton::clicked, this, [this] { findText(true); });
    searchResult_ = new QLabel(this);
    searchResult_->setAccessibleName(QStringLiteral("Search result"));
    // The label's minimum width fits "Not found", so showing and clearing the message does not
    // shift the search field.
    searchResult_->setMinimumWidth(
        searchResult_->fontMetrics().horizontalAdvance(QStringLiteral("Not found")) + 8);
    bar->addWidget(search_, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(searchResult_);

    // As a window action, Ctrl+F works wherever the focus is in the window; selecting all lets
    // typing replace the old text.
    auto* findShortcut = new QAction(this);
    findShortcut->setShortcut(QKeySequence::Find);
    connect(findShortcut, &QAction::triggered, this, [this] {
        search_->setFocus();
        search_->selectAll();
    });
    addAction(findShortcut);
}

bool HelpWindow::openPage(const QString& path, Prompt& prompt, const QString& section) {
    const QFileInfo page(path);
    // A missing, non-regular or unreadable file gives a message and false, and the browser keeps
    // its current page.
    if (!page.isFile() || !page.isReadable()) {
        prompt.message(QStringLiteral("The help page \"%1\" is missing or cannot be read.")
                           .arg(QDir::toNativeSeparators(path))
                           .toStdString());
        return false;
    }
    // The absolute path keeps the URL independent of the working directory, and the section
    // becomes the fragment, so "linktrace" opens at that anchor.
    QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    if (!section.isEmpty())
        url.setFragment(section);
    browser_->setSource(url);
    return true;
}

bool HelpWindow::findText(bool backward) {
    const QString text = search_->text();
    if (text.isEmpty()) {
        searchResult_->clear();
        return false;
    }
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags{};
    // find starts at the browser's cursor, which sits at the last match, so repeated calls step on
    // to the next place.
    bool found = browser_->find(text, flags);
    if (!found) {
        // Round from the end to the start (or back from the start to the end).
        QTextCursor cursor = browser_->textCursor();
        // After a miss, the cursor moves to the start going forward or to the end going backward,
        // and the search runs once more. A second miss means the page does not hold the text.
        cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        browser_->setTextCursor(cursor);
        found = browser_->find(text, flags);
    }
    // A hit clears the label so that an earlier "Not found" does not linger.
    searchResult_->setText(found ? QString() : QStringLiteral("Not found"));
    return found;
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter both search, and Shift picks backward. Returning true
        // keeps the key from reaching the line edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findText(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvan::gui
