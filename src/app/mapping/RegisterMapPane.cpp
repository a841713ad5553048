/*
 * Shows the register map in two tabs, values and registers, each a RegisterMapModel behind its own
 * RegisterMapFilter and QTableView, with a warnings list, a summary label and an export button. A
 * project change only marks the pane stale and starts a zero-interval single-shot timer, whose
 * timeout rebuilds only while the pane is visible and not held. Each rebuild makes one map from
 * the session's product and gives the same shared map to all three models, with value ages only to
 * the values model. One filter text drives both proxies, and export writes the model of the
 * current tab.
 */
#include "mapping/RegisterMapPane.h"

#include "base/Prompt.h"
#include "export/RegisterMapFile.h"
#include "mapping/PollBudget.h"
#include "mapping/RegisterMap.h"
#include "mapping/RegisterMapModel.h"
#include "mapping/RegisterMapTable.h"
#include "shell/Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace korvan::gui {
namespace {

// Height of the warnings list in text lines, used only for the splitter's first sizes.
constexpr int warningListLines = 4;
// Dynamic property set on a table once its columns have been sized to their contents, so later
// rebuilds keep the widths the engineer set.
constexpr const char* sizedProperty = "columnsSized";

} // namespace

RegisterMapPane::RegisterMapPane(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("RegisterMapPane"));
    values_.model = new RegisterMapModel(RegisterMapModel::View::Values, this);
    registers_.model = new RegisterMapModel(RegisterMapModel::View::Registers, this);
    warningsModel_ = new RegisterMapWarnings(this);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("registerMapFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter: text in any column"));
    filter_->setClearButtonEnabled(true);
    filter_->setAccessibleName(QStringLiteral("Register map filter"));
    summary_ = new QLabel(this);
    summary_->setAccessibleName(QStringLiteral("Register map summary"));
    export_ = new QPushButton(QStringLiteral("Export…"), this);
    export_->setAccessibleName(QStringLiteral("Export register map"));
    export_->setToolTip(QStringLiteral("Write the shown view as a CSV or JSON file"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(filter_, 1);
    bar->addWidget(summary_);
    bar->addWidget(export_);
    // Runs after the three models exist, because makeTable and the warnings list attach to them.
    QSplitter* split = buildViews();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // Calling start() on a running single-shot timer restarts it, so any number of scheduleRebuild
    // calls in one turn of the event loop end in a single timeout.
    rebuildTimer_ = new QTimer(this);
    rebuildTimer_->setSingleShot(true);
    rebuildTimer_->setInterval(0);
    connect(rebuildTimer_, &QTimer::timeout, this, [this] {
        // When hidden or held, the timeout does nothing and stale_ stays true, so showEvent or
        // hold(false) schedule the rebuild again.
        if (isVisible() && !held_)
            rebuild();
    });
    // Both proxies get the same text, so switching tabs keeps the filter applied.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        values_.filter->setText(text);
        registers_.filter->setText(text);
    });
    connect(export_, &QPushButton::clicked, this, &RegisterMapPane::exportShown);
}

RegisterMapPane::~RegisterMapPane() = default;

// The values and registers views in tabs, and the warnings beneath them, as tall as the
// engineer drags them.
QSplitter* RegisterMapPane::buildViews() {
    tabs_ = new QTabWidget(this);
    tabs_->setAccessibleName(QStringLiteral("Register map views"));
    makeTable(values_, QStringLiteral("Register map values"));
    makeTable(registers_, QStringLiteral("Register map registers"));
    tabs_->addTab(values_.table, QStringLiteral("Values"));
    tabs_->addTab(registers_.table, QStringLiteral("Registers"));

    warnings_ = new QListView(this);
    warnings_->setAccessibleName(QStringLiteral("Register map warnings"));
    warnings_->setModel(warningsModel_);
    // One line a warning, cut at the pane's edge, the whole text as its tooltip: the largest
    // projects have thousands, which wrapped lines would have to measure at every rebuild.
    warnings_->setUniformItemSizes(true);
    warnings_->setTextElideMode(Qt::ElideRight);
    warnings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    warnings_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(tabs_);
    split->addWidget(warnings_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // With a line spacing of 16 and a frame width of 1 this is 16 * 4 + 2 + 4 = 70, so the first
    // sizes are {210, 70}. Stretch factor 0 sends any later extra height to the tabs.
    const int warningsHeight =
        warnings_->fontMetrics().lineSpacing() * warningListLines + 2 * warnings_->frameWidth() + 4;
    split->setSizes({3 * warningsHeight, warningsHeight});
    return split;
}

void RegisterMapPane::makeTable(MapView& shown, const QString& name) {
    shown.filter = new RegisterMapFilter(this);
    shown.filter->setSourceModel(shown.model);
    auto* view = new QTableView(this);
    shown.table = view;
    view->setObjectName(name);
    view->setAccessibleName(name);
    view->setModel(shown.filter);
    view->setSortingEnabled(true);
    view->sortByColumn(-1, Qt::AscendingOrder); // the map's own order until a header is clicked
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->setVisible(false);
    // Rows get a fixed default height of the font height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    // The index is in the proxy's rows; activate maps it back to the model.
    connect(view, &QTableView::doubleClicked, this,
            [this, view](const QModelIndex& index) { activate(view, index); });
}

void RegisterMapPane::scheduleRebuild() {
    // stale_ stays set until rebuild runs, which is how a hidden or held pane knows a rebuild is
    // owed.
    stale_ = true;
    rebuildTimer_->start();
}

void RegisterMapPane::hold(bool held) {
    held_ = held;
    // Releasing the hold rebuilds only if a change arrived meanwhile, or if no map was ever built.
    if (!held && stale_)
        scheduleRebuild();
}

void RegisterMapPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // stale_ starts true, so the first showing builds the map.
    if (stale_)
        scheduleRebuild();
}

void RegisterMapPane::rebuild() {
    stale_ = false;
    // The map is built whole from the product each time, not patched.
    auto map = std::make_shared<const RegisterMap>(buildRegisterMap(session_.product));
    auto ages = std::make_shared<const std::vector<ValueAge>>(
        valueAges(*map, PollBudget::ofProduct(session_.product)));
    values_.model->setMap(map, std::move(ages));
    // The registers view shares the map but gets no ages.
    registers_.model->setMap(map, nullptr);
    warningsModel_->setMap(map);
    // With no warnings the list is hidden and the tabs take its height.
    warnings_->setVisible(!map->warnings.empty());
    summary_->setText(QStringLiteral("%1 values, %2 registers, %3 warnings")
                          .arg(map->values.size())
                          .arg(map->registers.size())
                          .arg(map->warnings.size()));
    // Columns are sized to the first rows shown; after that the engineer's widths stay.
    for (QTableView* view : {values_.table, registers_.table}) {
        // view->model() is the proxy, so a filter that hides every row also postpones sizing until
        // rows are shown.
        if (view->property(sizedProperty).toBool() || view->model()->rowCount() == 0)
            continue;
        view->resizeColumnsToContents();
        view->setProperty(sizedProperty, true);
    }
}

void RegisterMapPane::activate(QTableView* view, const QModelIndex& index) {
    // These casts hold because makeTable sets a RegisterMapFilter over a RegisterMapModel on each
    // table.
    const auto* filter = static_cast<const RegisterMapFilter*>(view->model());
    const auto* model = static_cast<const RegisterMapModel*>(filter->sourceModel());
    // Sorting and filtering reorder rows, so the proxy row is mapped to the model row first. A row
    // without a command emits nothing.
    if (const std::optional<TreeTag> tag = model->command(filter->mapToSource(index).row()))
        Q_EMIT commandActivated(*tag);
}

void RegisterMapPane::exportShown() {
    const bool registers = tabs_->currentWidget() == registers_.table;
    Prompt& prompt = session_.prompt();
    const auto chosen = prompt.chooseSaveFile({"Register Map (*.csv *.json);;CSV (*.csv);;JSON (*.json)",
                                               "csv", registers ? "registers.csv" : "register-map.csv"});
    if (!chosen)
        return;
    // Rebuilds first so the file matches the current project. While held, the map already built is
    // written.
    if (stale_ && !held_)
        rebuild();
    const RegisterMapModel& model = *(registers ? registers_ : values_).model;
    std::vector<std::string> added;
    // An empty result means success; each string left in added is then shown as its own message.
    const std::string problem = writeMapFile(*chosen, model.table(), model.warnings(), &added);
    if (!problem.empty())
        prompt.message("Register map export failed, reason: \"" + *chosen + "\": " + problem);
    else
        for (const std::string& warning : added)
            prompt.message("\"" + *chosen + "\": " + warning);
}

} // namespace korvan::gui
