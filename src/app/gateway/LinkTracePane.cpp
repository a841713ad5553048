/*
 * Shows the link trace's recorded exchanges in a filtered table that a timer refreshes. On each
 * tick the pane takes the rows the LinkTrace has gathered and, unless paused, appends them to
 * LinkTraceModel. The model keeps a bounded list of displayed rows plus a larger bounded list of
 * raw records for capture files. A TraceFilter proxy between the model and the table narrows rows
 * by link and by text, while Clear, Pause, Save and a status label act on the model and the trace.
 */
#include "gateway/LinkTracePane.h"

#include "os/CaptureFile.h"

#include <QBrush>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace korvan::gui {
namespace {

// Shows a row when its link is the chosen one and the text is found in its description,
// bytes or endpoint.
class TraceFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setLink(const QString& link) {
        link_ = link;
        // Each change re-runs filterAcceptsRow over every source row.
        invalidateFilter();
    }
    void setText(const QString& text) {
        // Trimmed, so a filter of only spaces shows every row.
        text_ = text.trimmed();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override {
        // The cast relies on build() having set a LinkTraceModel as the source.
        const auto* model = static_cast<const LinkTraceModel*>(sourceModel());
        const TraceRow& row = model->row(sourceRow);
        // An empty link shows all links; otherwise the row's link must equal the combo box text
        // exactly, including case.
        if (!link_.isEmpty() && QString::fromStdString(row.link) != link_)
            return false;
        if (text_.isEmpty())
            return true;
        // Text matches case-insensitively anywhere in the endpoint, the bytes text, the
        // description or any of its problems.
        for (const std::string* field : {&row.endpoint, &row.bytesText, &row.description.text})
            if (QString::fromStdString(*field).contains(text_, Qt::CaseInsensitive))
                return true;
        for (const std::string& problem : row.description.problems)
            if (QString::fromStdString(problem).contains(text_, Qt::CaseInsensitive))
                return true;
        return false;
    }

private:
    QString link_;
    QString text_;
};

// The link and text filters set the rows' filter as they change.
void followFilters(TraceFilter* filter, QComboBox* link, QLineEdit* text) {
    QObject::connect(link, &QComboBox::currentIndexChanged, filter, [filter, link](int index) {
        // Index 0 ("All links") and -1 (no item) both clear the link filter; other indices filter
        // on the item's text.
        filter->setLink(index <= 0 ? QString() : link->itemText(index));
    });
    QObject::connect(text, &QLineEdit::textChanged, filter, &TraceFilter::setText);
}

} // namespace

int LinkTraceModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, which makes this a flat table.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int LinkTraceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LinkTraceModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give no data instead of reading out of range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TraceRow& row = shown_[static_cast<std::size_t>(index.row())];
    if (role == Qt::ForegroundRole)
        return row.description.checkFailed() ? QVariant(QBrush(Qt::red)) : QVariant();
    if (role == Qt::ToolTipRole && index.column() == Description)
        return QString::fromStdString(row.description.line());
    if (role == Qt::TextAlignmentRole && index.column() == Length)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return QString::fromStdString(row.time);
    case Link:
        // The endpoint follows the link after a space when present; otherwise the link is shown
        // alone.
        return QString::fromStdString(row.endpoint.empty() ? row.link : row.link + ' ' + row.endpoint);
    case Direction:
        return row.toGateway ? QStringLiteral("sent") : QStringLiteral("received");
    case Length:
        // Length counts the record's raw bytes, not the characters of the bytes text.
        return static_cast<qulonglong>(row.record.bytes.size());
    case Bytes:
        return QString::fromStdString(row.bytesText);
    case Description:
        return QString::fromStdString(row.description.line());
    default:
        return {};
    }
}

QVariant LinkTraceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Time", "Link", "Direction", "Length", "Bytes", "Description"};
    // Sections outside the column range get no header.
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

// Every incoming row's record goes to all_, shown or not, so a saved capture also holds rows not
// displayed; only rows marked shown are kept for the table.
void LinkTraceModel::append(std::vector<TraceRow> rows) {
    std::vector<TraceRow> shown;
    for (TraceRow& row : rows) {
        all_.push_back(row.record);
        if (row.shown)
            shown.push_back(std::move(row));
    }
    // Returning here also skips the trim of all_ below until a call that brings shown rows.
    if (shown.empty())
        return;
    const std::size_t after = shown_.size() + shown.size();
    // The oldest rows are dropped first. For example, if rowLimit were 1000 with 990 rows held and
    // 30 arriving, after is 1020 and drop is 20. The drop is capped at the rows already held.
    if (after > rowLimit) {
        const std::size_t drop = std::min(after - rowLimit, shown_.size());
        if (drop > 0) {
            beginRemoveRows({}, 0, static_cast<int>(drop) - 1);
            shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(drop));
            endRemoveRows();
        }
    }
    // New rows go after the existing ones; first is the index of the first inserted row.
    const int first = static_cast<int>(shown_.size());
    beginInsertRows({}, first, first + static_cast<int>(shown.size()) - 1);
    for (TraceRow& row : shown)
        shown_.push_back(std::move(row));
    endInsertRows();
    // all_ keeps at most four times rowLimit records by dropping the oldest; with a rowLimit of
    // 1000 and 4010 records, the first 10 go.
    if (all_.size() > 4 * rowLimit)
        all_.erase(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(all_.size() - 4 * rowLimit));
}

void LinkTraceModel::clear() {
    // Both lists are emptied, so a later save holds nothing from before the clear.
    beginResetModel();
    shown_.clear();
    all_.clear();
    endResetModel();
}

std::vector<os::KeptTraceRecord> LinkTraceModel::records() const {
    // A copy of every raw record kept, including those of rows not displayed.
    return all_;
}

LinkTracePane::LinkTracePane(LinkTrace& trace, QWidget* parent) : QWidget(parent), trace_(trace) {
    // Held as a function so the dialog can be replaced; an empty path from it cancels the save.
    chooseSave_ = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save as capture"), QString(),
                                            QStringLiteral("Capture files (*.pcap);;All files (*)"));
    };
    build();
    // What was recorded before the pane existed is not shown: the pane starts empty.
    (void)trace_.takeRows();
    connect(&timer_, &QTimer::timeout, this, &LinkTracePane::takeRows);
    timer_.start(takeIntervalMs);
}

void LinkTracePane::build() {
    setAccessibleName(QStringLiteral("Link Trace"));
    model_ = new LinkTraceModel(this);
    // The table only ever sees the filtered rows, while the status count reads the model directly.
    auto* filter = new TraceFilter(this);
    filter->setSourceModel(model_);

    linkFilter_ = new QComboBox(this);
    // The filter compares these texts verbatim with each row's link, so they must match what the
    // trace records.
    linkFilter_->addItems({QStringLiteral("All links"), QStringLiteral("TCP"), QStringLiteral("UDP"),
                           QStringLiteral("Serial")});
    linkFilter_->setAccessibleName(QStringLiteral("Link filter"));
    textFilter_ = new QLineEdit(this);
    textFilter_->setPlaceholderText(QStringLiteral("Filter by text"));
    textFilter_->setClearButtonEnabled(true);
    textFilter_->setAccessibleName(QStringLiteral("Text filter"));
    // Wide enough for about 24 characters.
    textFilter_->setMinimumWidth(textFilter_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 24);
    pause_ = new QPushButton(QStringLiteral("Pause"), this);
    pause_->setCheckable(true);
    pause_->setAccessibleName(QStringLiteral("Pause"));
    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_->setAccessibleName(QStringLiteral("Clear"));
    save_ = new QPushButton(QStringLiteral("Save as capture..."), this);
    save_->setAccessibleName(QStringLiteral("Save as capture"));
    status_ = new QLabel(this);
    status_->setAccessibleName(QStringLiteral("Trace state"));
    // buildTable must run before the layout below adds table_.
    buildTable(filter);
    followFilters(filter, linkFilter_, textFilter_);

    auto* controls = new QHBoxLayout;
    controls->addWidget(linkFilter_);
    controls->addWidget(textFilter_, 1);
    controls->addWidget(pause_);
    controls->addWidget(clear_);
    controls->addWidget(save_);
    controls->addWidget(status_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls);
    layout->addWidget(table_, 1);
    connectControls();
    updateStatus();
}

void LinkTracePane::buildTable(QAbstractItemModel* shown) {
    table_ = new QTableView(this);
    table_->setModel(shown);
    table_->setAccessibleName(QStringLiteral("Exchanges"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    // A fixed-pitch font keeps the byte columns aligned; the widths below are counted in digit
    // widths of this font.
    table_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QHeaderView* header = table_->horizontalHeader();
    // Description, the last column, stretches into the remaining space.
    header->setStretchLastSection(true);
    const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(LinkTraceModel::Time, 14 * digit);
    header->resizeSection(LinkTraceModel::Link, 22 * digit);
    header->resizeSection(LinkTraceModel::Direction, 10 * digit);
    header->resizeSection(LinkTraceModel::Length, 8 * digit);
    header->resizeSection(LinkTraceModel::Bytes, 32 * digit);
}

void LinkTracePane::connectControls() {
    connect(clear_, &QPushButton::clicked, this, [this] {
        (void)trace_.takeRows();
        model_->clear();
        // The saved path is forgotten, so the status no longer mentions it.
        lastSaved_.clear();
        updateStatus();
    });
    connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
        // Pausing only relabels the button and updates the status; takeRows reads the button's
        // state on every tick.
        pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        updateStatus();
    });
    connect(save_, &QPushButton::clicked, this, &LinkTracePane::saveCapture);
}

void LinkTracePane::takeRows() {
    QElapsedTimer batch;
    batch.start();
    std::vector<TraceRow> rows = trace_.takeRows();
    // Paused, what passes is not kept: the pane shows and saves what happened before.
    if (rows.empty() || pause_->isChecked())
        return;
    // The scroll position is read before appending, so the view follows new rows only when it was
    // already at the bottom.
    const bool atEnd = table_->verticalScrollBar() == nullptr ||
                       table_->verticalScrollBar()->value() == table_->verticalScrollBar()->maximum();
    model_->append(std::move(rows));
    if (atEnd)
        table_->scrollToBottom();
    updateStatus();
    // Keeps the longest tick in microseconds; ticks that bring no rows or run while paused return
    // early and are not measured.
    longestBatchUs_ = std::max(longestBatchUs_, batch.nsecsElapsed() / 1000);
}

void LinkTracePane::saveCapture() {
    // Pending rows are taken first so the capture includes everything up to the click, unless
    // paused.
    takeRows();
    const QString path = chooseSave_ ? chooseSave_(this) : QString();
    if (path.isEmpty())
        return;
    // Writes all kept raw records, not only the rows the filters let through.
    const std::string error = os::writeCaptureFile(path.toStdString(), model_->records());
    if (!error.empty()) {
        // The error stays red until the next updateStatus call restores the default style.
        status_->setText(QStringLiteral("Cannot save %1: %2").arg(path, QString::fromStdString(error)));
        status_->setStyleSheet(QStringLiteral("color: red"));
        saveFailed_ = true;
        return;
    }
    lastSaved_ = path;
    updateStatus();
}

void LinkTracePane::updateStatus() {
    // Restyling is not free: only a failed save's red is ever taken back.
    if (saveFailed_) {
        status_->setStyleSheet(QString());
        saveFailed_ = false;
    }
    // Counts model rows rather than filtered rows, so the filters do not change the frame count.
    QString text = QStringLiteral("%1 frames").arg(model_->rowCount());
    if (pause_->isChecked())
        text += QStringLiteral(", paused");
    if (!lastSaved_.isEmpty())
        text += QStringLiteral(", saved to %1").arg(lastSaved_);
    status_->setText(text);
}

} // namespace korvan::gui
