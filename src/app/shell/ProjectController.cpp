/*
 * Connects the File commands and the undo history to the session's document, and keeps the
 * recent-file list in QSettings under the "Recent File List" group as keys File1, File2 and so on.
 * Each command calls the document and then afterDocumentChange, which emits the caption and flag
 * signals. Successful opens and replacements also emit projectReplaced, with true for a loaded
 * file, template or gateway configuration and false for a plain new project. The recent list is
 * read once in the constructor and written back in full, followed by sync, after every add or
 * remove.
 */
#include "shell/ProjectController.h"

#include "app/StartSequence.h"
#include "base/Prompt.h"
#include "model/TreeTag.h"
#include "os/FileSystem.h"
#include "projectfile/ProjectFile.h"
#include "shell/Session.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace korvan::gui {
namespace {

constexpr const char* recentGroup = "Recent File List";
// File / Open and File / Save As offer the project files of the document type.
constexpr const char* projectFilter = "XML File(*.xml)";
constexpr const char* projectExtension = "xml";

// Keys are one-based while indexes are zero-based: index 0 gives "File1".
QString recentKey(std::size_t index) {
    return QStringLiteral("File%1").arg(index + 1);
}

// The returned function yields no path when the dialog is cancelled or selects nothing;
// ExistingFile limits the choice to files that exist.
ProjectController::OpenDialog standardOpenDialog(QWidget* window) {
    return [window]() -> std::optional<std::string> {
        QFileDialog dialog(window, QString(), QString(), QString::fromUtf8(projectFilter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QString::fromUtf8(projectExtension));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    };
}

} // namespace

// The template path is fixed here from the session's model at construction.
ProjectController::ProjectController(Session& session, QSettings& settings, QWidget* window)
    : QObject(window), session_(session), settings_(settings), window_(window),
      openDialog_(standardOpenDialog(window)),
      templatePath_(programFile(templateFileName(session.state.model))) {
    std::vector<std::string> stored;
    settings_.beginGroup(QString::fromUtf8(recentGroup));
    // recent_.size() is the list's capacity, not its count, so every slot is read; a missing key
    // gives an empty string, which is passed to assign as it is.
    for (std::size_t i = 0; i < recent_.size(); ++i)
        stored.push_back(settings_.value(recentKey(i)).toString().toStdString());
    settings_.endGroup();
    recent_.assign(stored);
}

QString ProjectController::caption() const {
    return QString::fromStdString(session_.document.caption());
}

void ProjectController::afterDocumentChange() {
    Q_EMIT captionChanged(caption());
    Q_EMIT flagsChanged();
}

bool ProjectController::startFirstProject(const std::optional<std::string>& projectFile) {
    // The program's first project never asks and keeps the product start-up built; a project
    // named on the command line then replaces it, and the template is not loaded over it.
    session_.document.newProject();
    // templatePending is cleared before the open, so a named project that fails to open returns
    // false without the template being loaded in its place.
    if (projectFile) {
        session_.state.templatePending = false;
        if (!openPath(*projectFile))
            return false;
    } else {
        session_.document.loadModelTemplate(templatePath_);
        Q_EMIT projectReplaced(true);
    }
    afterDocumentChange();
    return true;
}

bool ProjectController::newProject() {
    // projectReplaced is emitted only when the document actually made a new project; the caption
    // and flags are refreshed either way.
    const bool created = session_.document.newProject();
    if (created)
        Q_EMIT projectReplaced(false);
    afterDocumentChange();
    return created;
}

bool ProjectController::open() {
    // An unset dialog counts as a cancel, and a cancel returns false without touching the
    // document.
    const auto chosen = openDialog_ ? openDialog_() : std::nullopt;
    return chosen && openPath(*chosen);
}

bool ProjectController::openPath(const std::string& path) {
    const bool opened = session_.document.openProject(path);
    if (opened) {
        remember(path);
        Q_EMIT projectReplaced(true);
    } else if (!os::fileExists(path)) {
        // A project that has gone leaves the list; one that did not fit this model stays for
        // a run with another model.
        forget(path);
    }
    afterDocumentChange();
    return opened;
}

void ProjectController::undo() {
    // historyStepping is emitted before the step whatever its outcome; historyStepped, carrying
    // the history's focus, follows only if a step was actually taken.
    Q_EMIT historyStepping();
    if (session_.document.history().undo())
        Q_EMIT historyStepped(session_.document.history().focus());
    Q_EMIT flagsChanged();
}

void ProjectController::redo() {
    Q_EMIT historyStepping();
    if (session_.document.history().redo())
        Q_EMIT historyStepped(session_.document.history().focus());
    Q_EMIT flagsChanged();
}

void ProjectController::showHistoryIn(QAction* undo, QAction* redo) const {
    const ProjectHistory& history = session_.document.history();
    undo->setText(QString::fromStdString(history.undoText()));
    redo->setText(QString::fromStdString(history.redoText()));
}

bool ProjectController::takeGatewayConfiguration(const CProductTarn& gateway) {
    // Through a file of its own, as an open: the usual question before the project is
    // replaced, and the same reading of what the file holds.
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    const std::string path = folder.filePath(QStringLiteral("gateway.xml")).toStdString();
    if (const SaveResult saved = saveToFile(gateway, path); !saved.ok) {
        session_.prompt().message(saved.message);
        return false;
    }
    const bool opened = session_.document.openProject(path);
    if (opened) {
        // The configuration is the gateway's, not the temporary file's.
        session_.document.uploadReplacedProject();
        Q_EMIT projectReplaced(true);
    }
    afterDocumentChange();
    return opened;
}

// A negative index or one past the filled entries returns false without opening anything.
bool ProjectController::openRecent(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= recent_.entries().size())
        return false;
    // Copied, not referenced: openPath calls remember or forget, which change the list this entry
    // lives in.
    const std::string path = recent_.entries()[static_cast<std::size_t>(index)];
    return openPath(path);
}

bool ProjectController::save() {
    const bool saved = session_.document.save();
    if (saved)
        remember(session_.document.currentPath());
    afterDocumentChange();
    return saved;
}

bool ProjectController::saveAs() {
    const std::string current = session_.document.currentPath();
    // Only the file name is suggested: a current path of "/plant/a.xml" suggests "a.xml", and an
    // unsaved project suggests nothing.
    const std::string suggested =
        current.empty() ? std::string() : QFileInfo(QString::fromStdString(current)).fileName().toStdString();
    const auto chosen = session_.prompt().chooseSaveFile({projectFilter, projectExtension, suggested});
    // A cancelled chooser leaves chosen empty, so nothing is saved or remembered.
    const bool saved = chosen && session_.document.saveProject(*chosen);
    if (saved)
        remember(*chosen);
    afterDocumentChange();
    return saved;
}

bool ProjectController::mayClose() {
    const bool may = session_.document.mayCloseProject();
    afterDocumentChange();
    return may;
}

void ProjectController::remember(const std::string& path) {
    recent_.add(path);
    storeRecentFiles();
}

void ProjectController::forget(const std::string& path) {
    recent_.remove(path);
    storeRecentFiles();
}

void ProjectController::storeRecentFiles() {
    settings_.beginGroup(QString::fromUtf8(recentGroup));
    // Walks the full capacity so a shorter list clears its old keys: with capacity 4 and 2
    // entries, File1 and File2 are written and File3 and File4 removed.
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        if (i < recent_.entries().size())
            settings_.setValue(recentKey(i), QString::fromStdString(recent_.entries()[i]));
        else
            settings_.remove(recentKey(i));
    }
    settings_.endGroup();
    // sync writes the list out at once instead of waiting for QSettings to do it later.
    settings_.sync();
    Q_EMIT recentFilesChanged();
}

} // namespace korvan::gui
