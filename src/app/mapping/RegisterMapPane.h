#pragma once

#include "model/TreeTag.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;

namespace korvan::gui {

class RegisterMapFilter;
class RegisterMapModel;
class RegisterMapWarnings;
class Session;

// The register map of the open project, as the PLC reads it: the tag list ("Values", with
// each value's worst-case age) and the raw view ("Registers"), sortable and filtered by one
// text, the map's warnings beneath, and "Export…" writing the shown view as CSV or JSON.
// It is built again, once per turn of the event loop, after every change of the project.
class RegisterMapPane : public QWidget {
    Q_OBJECT
public:
    explicit RegisterMapPane(Session& session, QWidget* parent = nullptr);
    ~RegisterMapPane() override;

    // The project may have changed: the map is built again once the event loop is back,
    // however often this is called until then (while hidden, when next shown).
    void scheduleRebuild();
    // While a transfer rewrites the product nothing reads it: the rebuild waits for release.
    void hold(bool held);
    // Builds the map now.
    void rebuild();

    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] QTableView* valuesView() const { return values_.table; }
    [[nodiscard]] QTableView* registersView() const { return registers_.table; }
    [[nodiscard]] QLineEdit* filterEdit() const { return filter_; }
    [[nodiscard]] QListView* warningList() const { return warnings_; }
    [[nodiscard]] QPushButton* exportButton() const { return export_; }
    [[nodiscard]] RegisterMapModel* valuesModel() const { return values_.model; }
    [[nodiscard]] RegisterMapModel* registersModel() const { return registers_.model; }

Q_SIGNALS:
    // A row was double-clicked: the tree selects its command.
    void commandActivated(const korvan::TreeTag& tag);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One of the two views of the map: its model, the filter over it and the table.
    struct MapView {
        RegisterMapModel* model = nullptr;
        RegisterMapFilter* filter = nullptr;
        QTableView* table = nullptr;
    };

    QSplitter* buildViews();
    // The filter and the table of `view`, over its model.
    void makeTable(MapView& view, const QString& name);
    void activate(QTableView* view, const QModelIndex& index);
    void exportShown();

    Session& session_;
    QTabWidget* tabs_ = nullptr;
    MapView values_;
    MapView registers_;
    QLineEdit* filter_ = nullptr;
    QLabel* summary_ = nullptr;
    QListView* warnings_ = nullptr;
    RegisterMapWarnings* warningsModel_ = nullptr;
    QPushButton* export_ = nullptr;
    QTimer* rebuildTimer_ = nullptr;
    bool stale_ = true;
    bool held_ = false;
};

} // namespace korvan::gui
