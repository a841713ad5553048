/*
 * A modeless dialog that lists a command's IO data rows, kept by data_, in an ItemValueModel
 * table. present binds the libraries once, selects the target and refreshes. A refresh fills the
 * rows either locally or from a read run by the exchange worker through a PendingJob. The read's
 * result runs on the user-interface thread and is guarded by a QPointer. A value is committed in
 * its cell through the model's editing callbacks; Edit sends a write frame and reports its code
 * through written. detach drops any waiting request and the worker.
 */
#include "tools/CDlgCommandIOData.h"

#include "gateway/ExchangeWorker.h"
#include "os/FileSystem.h"
#include "support/PendingJob.h"
#include "support/TextCellDelegate.h"
#include "tools/CommandDataExchange.h"
#include "tools/ItemValueModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace korvan::gui {

CDlgCommandIOData::CDlgCommandIOData(Prompt& prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt), libraries_(prompt), data_(libraries_, prompt) {
    build();
}

CDlgCommandIOData::~CDlgCommandIOData() = default;

void CDlgCommandIOData::build() {
    setObjectName(QStringLiteral("CDlgCommandIOData"));
    setWindowTitle(QStringLiteral("Command IO data"));
    setAccessibleName(windowTitle());
    setModal(false);

    model_ = new ItemValueModel(this);
    // The commit callback answers with the value data_ stored for the row, or with nothing when
    // commitRow refused the text.
    model_->setEditing([this](int row) { return data_.canEditRow(row); },
                       [this](int row, const std::string& text) -> std::optional<std::string> {
                           if (!data_.commitRow(row, text))
                               return std::nullopt;
                           return data_.rows().at(static_cast<std::size_t>(row)).value;
                       });
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setAccessibleName(QStringLiteral("Command IO data"));
    list_->setModel(model_);
    // The value commits when its box loses the focus or Enter is pressed.
    list_->setItemDelegate(
        new TextCellDelegate(QStringLiteral("Value"), QStringLiteral("valueEditor"), list_));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(0, ItemWidth);
    list_->setColumnWidth(1, ValueWidth);
    // Editing starts only through editRow (a click or F2), which first checks canEditRow.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->installEventFilter(this);
    connect(list_, &QTableView::clicked, this, [this](const QModelIndex& index) { editRow(index.row()); });

    edit_ = new QPushButton(QStringLiteral("Edit"), this);
    edit_->setObjectName(QStringLiteral("edit"));
    refresh_ = new QPushButton(QStringLiteral("Refresh"), this);
    refresh_->setObjectName(QStringLiteral("refresh"));
    for (QPushButton* button : {edit_, refresh_}) {
        button->setAccessibleName(button->text());
        // Enter ends an edit; it must not also press a button.
        button->setAutoDefault(false);
    }
    connect(edit_, &QPushButton::clicked, this, &CDlgCommandIOData::edit);
    connect(refresh_, &QPushButton::clicked, this, &CDlgCommandIOData::refresh);

    // The job has no worker until present gives it one.
    exchange_ = new PendingJob<ExchangeWorker>(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(edit_);
    buttons->addWidget(refresh_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(ItemWidth + ValueWidth + 40, 480);
}

bool CDlgCommandIOData::initialise(const std::string& directory) {
    if (!bound_)
        bound_ = libraries_.bind(directory);
    return *bound_ != BindOutcome::LoadFailed;
}

bool CDlgCommandIOData::initialise() {
    return initialise(os::programDirectory());
}

bool CDlgCommandIOData::present(const CommandIoTarget& target, ExchangeWorker* worker) {
    if (!initialise())
        return false;
    exchange_->setWorker(worker);
    // A request left waiting for an earlier target must not run against the new selection.
    exchange_->drop();
    data_.select(target.command, target.channel, target.node, target.segments);
    edit_->setEnabled(data_.buttons().edit);
    refresh_->setEnabled(data_.buttons().refresh);
    // Cleared before showing, so the previous target's rows are not visible while the read runs.
    model_->clear();
    show();
    raise();
    activateWindow();
    refresh();
    return true;
}

void CDlgCommandIOData::detach() {
    exchange_->drop();
    exchange_->setWorker(nullptr);
    hide();
}

void CDlgCommandIOData::refresh() {
    if (!data_.refreshNeedsReply()) {
        data_.refreshWithoutReply();
        showRows();
        Q_EMIT refreshed();
        return;
    }
    const std::uint8_t channel = data_.channel();
    const std::uint8_t node = data_.node();
    // The result can run after the dialog is gone, so it holds a guarded pointer, never a raw
    // this.
    QPointer<CDlgCommandIOData> window(this);
    const bool started = exchange_->run(
        [window, channel, node](GatewayLink& link, Prompt& prompt, const OperationContext& context) {
            auto payload = readCommandData(link, channel, node, prompt, context);
            return ExchangeWorker::Result([window, payload = std::move(payload)] {
                if (window == nullptr)
                    return;
                // A failed read (an empty payload) leaves the table empty instead of showing stale
                // rows.
                if (payload)
                    window->data_.refreshFromPayload(*payload);
                else
                    window->data_.clearRows();
                window->showRows();
                Q_EMIT window->refreshed();
            });
        });
    // run is false when there is no worker or it cannot run; the rows are cleared and refreshed is
    // still emitted. A busy worker makes the request wait and returns true.
    if (!started) {
        data_.clearRows();
        showRows();
        Q_EMIT refreshed();
    }
}

void CDlgCommandIOData::edit() {
    // edit() is a slot that can be reached without the button, so the button's enabled state is
    // checked here too.
    if (!edit_->isEnabled())
        return;
    const auto write = data_.writeFrame();
    // No write frame means nothing is sent and written is not emitted.
    if (!write)
        return;
    QPointer<CDlgCommandIOData> window(this);
    (void)exchange_->run([window, write = *write](GatewayLink& link, Prompt& prompt,
                                                  const OperationContext& context) {
        const ResultCode code = sendCommandWrite(link, write.frame, write.expectedAnswer, prompt, context);
        // Runs on the user-interface thread; written is emitted only while the dialog still
        // exists.
        return ExchangeWorker::Result([window, code] {
            if (window != nullptr)
                Q_EMIT window->written(code);
        });
    });
}

void CDlgCommandIOData::editRow(int row) {
    // Rows that cannot be edited are ignored, and so is -1 when the view has no current index.
    if (!data_.canEditRow(row))
        return;
    // Column 1 holds the value and column 0 the item's label.
    const QModelIndex value = model_->index(row, 1);
    list_->setCurrentIndex(value);
    list_->edit(value);
}

bool CDlgCommandIOData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        editRow(list_->currentIndex().row());
        // F2 is consumed, so the table's own F2 handling does not also act.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgCommandIOData::showRows() {
    // Each response row becomes a label and value pair, and the model is given the whole list at
    // once.
    std::vector<ItemValueModel::Row> rows;
    for (const ResponseRow& row : data_.rows())
        rows.push_back({row.label, row.value});
    model_->setRows(std::move(rows));
}

} // namespace korvan::gui
