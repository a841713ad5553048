/*
 * Implements the "Search Equipment" dialog. The search starts on the first show. For a broadcast
 * it opens GatewaySearch and runs one QTimer per search timer, each tick polling it. For a fixed
 * address it runs the open on a jthread and posts the result back through the courier. After each
 * step showState copies the status, progress and button states from the search. When no timer
 * runs, showRecords rebuilds the table and searchCompleted is emitted. stopAll stops and deletes
 * the timers and joins the worker; refresh, done and the destructor all go through it.
 */
#include "network/CSearch.h"

#include "shell/Session.h"
#include "support/Courier.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace korvan::gui {
namespace {

// Heading and minimum width in pixels of one list column; buildList widens a column when its bold
// heading needs more.
struct ListColumn {
    const char* heading;
    int width;
};
constexpr ListColumn columns[] = {
    {"No.", 45},   {"Model", 108}, {"IP Address", 98}, {"MAC Address", 128}, {"Firmware Version", 110},
    {"State", 180}};
// Index of "IP Address" in columns, matching the field order in showRecords.
constexpr int ipColumn = 2;

// Order of choice: the settings passed in, then the session's saved search, then default settings
// with only the port taken from the link's management port.
SearchSettings withPort(std::optional<SearchSettings> settings, const Session& session) {
    if (settings)
        return std::move(*settings);
    if (session.search)
        return *session.search;
    SearchSettings fromSession;
    fromSession.port = session.link.managementPort;
    return fromSession;
}

QPushButton* addButton(QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role) {
    QPushButton* button = box->addButton(text, role);
    button->setAccessibleName(text);
    // With auto-default off, a focused button does not take Enter, so only "Sign In" (made default
    // below) answers it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CSearch::CSearch(Session& session, std::optional<SearchSettings> settings, QWidget* parent)
    : QDialog(parent), session_(session), search_(withPort(std::move(settings), session)) {
    setWindowTitle(QStringLiteral("Search Equipment"));
    setAccessibleName(windowTitle());

    buildList();

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setAccessibleName(QStringLiteral("Search progress"));
    status_ = new QLabel(QStringLiteral("Searching"), this);
    status_->setAccessibleName(QStringLiteral("Search state"));
    // Sized for the text "Search completed" plus 8 pixels, so that text fits beside the stretching
    // progress bar.
    status_->setMinimumWidth(status_->fontMetrics().horizontalAdvance(QStringLiteral("Search completed")) +
                             8);

    auto* box = new QDialogButtonBox(this);
    buttons_.signIn = addButton(box, QStringLiteral("Sign In"), QDialogButtonBox::AcceptRole);
    buttons_.refresh = addButton(box, QStringLiteral("Refresh"), QDialogButtonBox::ActionRole);
    buttons_.cancel = addButton(box, QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_);
    bottom->addWidget(progress_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    layout->addWidget(box);
    resize(760, 320);

    // clickRow ignores clicks while the fixed-address query runs.
    connect(list_, &QTableView::clicked, this, &CSearch::clickRow);
    // A double-click is a click and "Sign In" at once.
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        clickRow(index);
        // Signs in only if the click left "Sign In" enabled.
        if (buttons_.signIn->isEnabled())
            signIn();
    });
    connect(buttons_.signIn, &QPushButton::clicked, this, &CSearch::signIn);
    connect(buttons_.refresh, &QPushButton::clicked, this, &CSearch::refresh);
    connect(buttons_.cancel, &QPushButton::clicked, this, &CSearch::reject);
    // Both stay disabled until showState reads the search's state.
    buttons_.signIn->setEnabled(false);
    buttons_.refresh->setEnabled(false);
    // Enter anywhere in the window signs in once a row is chosen.
    buttons_.signIn->setDefault(true);
}

// One row a gateway that answered; no column narrower than its bold heading.
void CSearch::buildList() {
    records_ = new QStandardItemModel(0, static_cast<int>(std::size(columns)), this);
    list_ = new QTableView(this);
    list_->setModel(records_);
    list_->setAccessibleName(QStringLiteral("Equipment"));
    list_->verticalHeader()->hide();
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < static_cast<int>(std::size(columns)); ++c) {
        auto* heading = new QStandardItem(QString::fromLatin1(columns[c].heading));
        heading->setTextAlignment(Qt::AlignCenter);
        records_->setHorizontalHeaderItem(c, heading);
        // The headings are bold here: a column is never narrower than its heading.
        QFont bold = list_->horizontalHeader()->font();
        bold.setBold(true);
        const int headingWidth =
            QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(columns[c].heading)) + 16;
        // For example, "No." keeps its 45 when its bold heading measures 20 (20 + 16 = 36), but
        // "Firmware Version" becomes 121 if its heading measures 105.
        list_->setColumnWidth(c, std::max(columns[c].width, headingWidth));
    }
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list_->horizontalHeader()->setStretchLastSection(true);
}

CSearch::~CSearch() {
    // Stops every tick and waits for the worker before search_ and the widgets are destroyed.
    stopAll();
}

void CSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // started_ makes the search start only on the first show, not on each one after it.
    if (!started_) {
        started_ = true;
        start();
    }
}

void CSearch::start() {
    const AppState& state = session_.state;
    if (!state.directAddress) {
        // Broadcast: the timers started next poll the answers.
        search_.open(false, state.gatewayIp);
        startTimers();
        return;
    }
    // The one query waits up to a second for its answer: it runs off the window's thread,
    // and nothing here reads the search until it has finished.
    status_->setText(QStringLiteral("Searching"));
    // The answer comes back by the courier, which orders the worker's writes before the
    // window's reads.
    Courier* courier = Courier::of(this);
    // The address is captured by value, so the worker never reads the session. querying() stays
    // true until the join below, and that blocks clickRow and refresh.
    query_ = std::jthread([this, courier, address = state.gatewayIp] {
        search_.open(true, address);
        courier->post([this] {
            if (!query_.joinable()) // closed meanwhile: the dialog has waited for it already
                return;
            query_.join(); // it has nothing left to do but return
            showState();
            showRecords();
            Q_EMIT searchCompleted();
        });
    });
}

void CSearch::refresh() {
    // Ignored during the fixed-address query, which stopAll would otherwise block on by joining.
    if (querying())
        return;
    stopAll();
    // Old rows and the selection go before the new search, so a stale row cannot be chosen.
    records_->removeRows(0, records_->rowCount());
    list_->clearSelection();
    search_.refresh(session_.state.directAddress, session_.state.gatewayIp);
    startTimers();
}

void CSearch::startTimers() {
    // A QTimer is made for every search timer, including those not running, so the index i
    // captured in each lambda matches its place in timers_.
    for (std::size_t i = 0; i < search_.timerCount(); ++i) {
        auto* timer = new QTimer(this);
        timer->setInterval(TickMs);
        connect(timer, &QTimer::timeout, this, [this, i] { tick(static_cast<int>(i)); });
        timers_.append(timer);
        if (search_.timerRunning(i))
            timer->start();
    }
    showState();
    // When no timer runs from the start, the search completes at once.
    if (!search_.anyTimerRunning()) {
        showRecords();
        Q_EMIT searchCompleted();
    }
}

void CSearch::tick(int i) {
    // False means this timer's part is done; only this one stops.
    const bool keeps = search_.tick(static_cast<std::size_t>(i));
    if (!keeps)
        timers_.at(i)->stop();
    showState();
    if (!search_.anyTimerRunning()) {
        // Once no search timer runs, every QTimer stops, including any still started.
        for (QTimer* timer : timers_)
            timer->stop();
        showRecords();
        Q_EMIT searchCompleted();
    }
}

void CSearch::clickRow(const QModelIndex& index) {
    if (!index.isValid() || querying())
        return;
    search_.clickRow(index.row(), session_.state.gatewayIp);
    showState();
}

void CSearch::signIn() {
    // If the search refuses the sign-in, the dialog stays open.
    if (!search_.signIn(session_.state.model, session_.prompt()))
        return;
    const QModelIndex current = list_->currentIndex();
    const std::vector<CEquipment> shown = search_.shownRecords();
    std::optional<CEquipment> found;
    // Table rows follow shownRecords' order, because showRecords appends in that order. Without a
    // valid current row the session signs in with no record.
    if (current.isValid() && current.row() < static_cast<int>(shown.size()))
        found = shown[static_cast<std::size_t>(current.row())];
    session_.signIn(std::move(found));
    // accept goes through done, which stops the search and closes it.
    accept();
}

void CSearch::showState() {
    status_->setText(QString::fromStdString(search_.statusText()));
    progress_->setValue(search_.progress());
    buttons_.signIn->setEnabled(search_.signInEnabled());
    buttons_.refresh->setEnabled(search_.refreshEnabled());
}

void CSearch::showRecords() {
    // The table is rebuilt whole from the search's records each time.
    records_->removeRows(0, records_->rowCount());
    bool marked = false;
    for (const CEquipment& record : search_.shownRecords()) {
        QList<QStandardItem*> row;
        for (const std::string* field : {&record.number, &record.model, &record.ipAddress, &record.macAddress,
                                         &record.firmwareVersion, &record.state}) {
            auto* item = new QStandardItem(QString::fromStdString(*field));
            item->setTextAlignment(Qt::AlignCenter);
            // The accessible text is the cell text, unless the row is marked below.
            item->setData(item->text(), Qt::AccessibleTextRole);
            row.append(item);
        }
        // The address signed in to is the one the answer names: when the answer came from
        // another one, the engineer sees both before choosing the row.
        if (namesAnotherAddress(record)) {
            const QString note =
                QStringLiteral("This answer came from %1, not from %2, the address it names.")
                    .arg(QString::fromStdString(record.answeredFrom),
                         QString::fromStdString(record.ipAddress));
            QStandardItem* address = row.at(ipColumn);
            address->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            // Only the IP item carries the answering address, under AnsweredFromRole.
            address->setData(QString::fromStdString(record.answeredFrom), AnsweredFromRole);
            address->setData(address->text() + QStringLiteral(", ") + note, Qt::AccessibleTextRole);
            for (QStandardItem* item : row)
                item->setToolTip(note);
            marked = true;
        }
        records_->appendRow(row);
    }
    // A single answer is the gateway meant: it is selected, and Enter signs in.
    if (records_->rowCount() == 1 && !querying()) {
        const QModelIndex only = records_->index(0, 0);
        list_->setCurrentIndex(only);
        list_->selectRow(0);
        // Makes the only row the chosen gateway, as a click by the engineer would.
        clickRow(only);
        list_->setFocus(Qt::OtherFocusReason);
    }
    // The sign takes room from the address: the column widens rather than cut it.
    if (marked) {
        const int width = list_->columnWidth(ipColumn);
        list_->resizeColumnToContents(ipColumn);
        // Widens only. For example, 98 with contents needing 130 becomes 130, but 98 with contents
        // needing 90 stays 98.
        list_->setColumnWidth(ipColumn, std::max(width, list_->columnWidth(ipColumn)));
    }
}

void CSearch::stopAll() {
    for (QTimer* timer : timers_)
        timer->stop();
    // The timers are deleted and the list cleared, so the next startTimers begins again at index
    // 0.
    qDeleteAll(timers_);
    timers_.clear();
    // The query ends by its own receive time-out, within a second.
    if (query_.joinable())
        query_.join();
}

void CSearch::done(int result) {
    // Runs for both accept and reject. The timers and the worker stop before search_.close, so
    // neither touches a closed search.
    stopAll();
    search_.close();
    QDialog::done(result);
}

std::optional<std::string> runGatewaySearch(Session& session, QWidget* parent,
                                            std::optional<SearchSettings> settings) {
    // A modal dialog on the stack, destroyed when this returns.
    CSearch dialog(session, std::move(settings), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The session's gatewayIp as it stands after the sign-in.
    return session.state.gatewayIp;
}

} // namespace korvan::gui
