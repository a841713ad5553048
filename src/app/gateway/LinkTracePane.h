#pragma once

#include "link/LinkTrace.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace korvan::gui {

// The rows of the Link Trace: every frame the recorder described, oldest first. Only the rows
// a listing shows are rows of the model; the others (connections opened and closed) are kept
// beside them for the capture file.
class LinkTraceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Link, Direction, Length, Bytes, Description, ColumnCount };
    // The oldest rows are dropped beyond this many, so that a window left polling for days
    // keeps its memory.
    static constexpr std::size_t rowLimit = 50000;

    using QAbstractTableModel::QAbstractTableModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends a batch in one insertion.
    void append(std::vector<TraceRow> rows);
    void clear();
    [[nodiscard]] const TraceRow& row(int i) const { return shown_[static_cast<std::size_t>(i)]; }
    // Every record kept, shown or not, for the capture file.
    [[nodiscard]] std::vector<os::KeptTraceRecord> records() const;

private:
    std::deque<TraceRow> shown_;
    std::vector<os::KeptTraceRecord> all_;
};

// View / "Link Trace": the exchanges of every gateway window as they happen. The recorder
// describes them on the exchanges' threads; a timer takes them in batches.
class LinkTracePane : public QWidget {
    Q_OBJECT
public:
    static constexpr int takeIntervalMs = 100;

    LinkTracePane(LinkTrace& trace, QWidget* parent = nullptr);

    // The file "Save as capture..." writes to; empty cancels (tests replace the file dialog).
    using SaveChooser = std::function<QString(QWidget*)>;
    void setSaveChooser(SaveChooser chooser) { chooseSave_ = std::move(chooser); }

    [[nodiscard]] LinkTraceModel* model() const { return model_; }
    [[nodiscard]] QTableView* table() const { return table_; }
    [[nodiscard]] QComboBox* linkFilter() const { return linkFilter_; }
    [[nodiscard]] QLineEdit* textFilter() const { return textFilter_; }
    [[nodiscard]] QPushButton* pauseButton() const { return pause_; }
    [[nodiscard]] QPushButton* clearButton() const { return clear_; }
    [[nodiscard]] QPushButton* saveButton() const { return save_; }
    [[nodiscard]] QLabel* statusLabel() const { return status_; }

    // Takes what was recorded since the last time (the timer calls it).
    void takeRows();
    // The longest a batch kept the user-interface thread, in microseconds (for the benchmark).
    [[nodiscard]] qint64 longestBatchMicroseconds() const { return longestBatchUs_; }
    void saveCapture();

private:
    void build();
    // The table of the rows `shown` (the filter over the model).
    void buildTable(QAbstractItemModel* shown);
    void connectControls();
    void updateStatus();

    LinkTrace& trace_;
    LinkTraceModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QComboBox* linkFilter_ = nullptr;
    QLineEdit* textFilter_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer timer_;
    SaveChooser chooseSave_;
    QString lastSaved_;
    bool saveFailed_ = false;
    qint64 longestBatchUs_ = 0;
};

} // namespace korvan::gui
