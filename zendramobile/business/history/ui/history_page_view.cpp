/*
 * Joins the filter bar, the table and the bottom bar to the view models held by the page's
 * manager. What the user picks is written into those models, and refresh() reads them back into
 * the widgets, either directly after the change or when the manager signals one. A ready-made
 * range starts its query at once, while a symbol or custom dates wait for Search. The pop-ups
 * share one host, so opening one closes another, and the table is replaced only when its set of
 * columns changes.
 */
#include "business/history/ui/history_page_view.h"

#include "app/global/app_utils.h"
#include "business/books/book_panel_view_model.h"
#include "business/books/ui/page_indicator_widget.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/history/history_page_data_manager.h"
#include "business/history/ui/filter_bar_page.h"
#include "business/history/ui/filter_popup_host.h"
#include "business/history/ui/history_table.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/string_utils.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/left_to_right_cells.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kFilterBarHeight = 45;
constexpr int kBottomBarHeight = 40;
// Tops of the pop-ups: the lists below the range button, the symbol list and
// the calendar below the fields.
constexpr int kListTop = 44;
// Measured from the top of the page, where the bar begins. The symbol box is 28 high and centred
// in the 45 high bar, so it ends at (45 - 28) / 2 + 28 = 36.5.
constexpr int kFieldPopupTop = 36;

// An absent amount is shown as zero, so the totals line keeps all its entries before a reply has
// come.
QString money(const std::optional<double> &value)
{
    return StringUtils::getDecimalPrice(2, value.value_or(0));
}

} // namespace

// The bar's widgets must exist before the first refresh(), which writes to nearly all of them, so
// the signals are connected and the first fill is done at the end of the body.
HistoryPageView::HistoryPageView(GlobalDataManager &global, BusinessManager *business, EventBus &events,
                                 const AppUtils &app, HttpUtils &http, const AppConfigs &configs,
                                 const SettingsDataManager &accountSettings, Session &session,
                                 const SymbolMap &symbols, const SpUtils &preferences,
                                 std::shared_ptr<HistoryPresenter> presenter, QWidget *parent,
                                 BookPanelViewModel *panel)
    : QWidget(parent)
    , m_global(global)
    , m_app(app)
    , m_session(session)
    , m_manager(std::make_shared<HistoryPageDataManager>(global.pageModels, business, events, app, http,
                                                         configs, accountSettings, session, symbols,
                                                         preferences, std::move(presenter)))
    , m_popups(new FilterPopupHost(this))
    , m_tableHolder(new QVBoxLayout)
    , m_search(new QPushButton)
    , m_download(new QPushButton)
    , m_pager(new PageIndicatorWidget([this](int, int index) { m_manager->searchAction(index + 1); }))
    , m_totals(new QLabel)
    , m_busy(new LoadingIndicator(this))
    , m_filterBar(new QWidget)
    , m_bottomBar(new QWidget)
{
    setObjectName(QStringLiteral("historyPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_filterBar->setObjectName(QStringLiteral("historyFilterBar"));
    m_filterBar->setAttribute(Qt::WA_StyledBackground);
    m_filterBar->setFixedHeight(kFilterBarHeight);
    auto *bar = new QHBoxLayout(m_filterBar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(0);
    // The button's own flag is ignored: whether the list is open is asked of m_popups, and the
    // button is told the result.
    m_range = new BookExpandClickWidget(QString(), false, [this](bool) { toggleRangeList(); });
    m_range->setObjectName(QStringLiteral("historyRange"));
    bar->addWidget(m_range);
    bar->addSpacing(32);
    m_dates = new TimeRangeInputWidget(
        [this](std::optional<QDateTime>, TimeSelectType target) { openCalendar(target); });
    m_dates->setObjectName(QStringLiteral("historyDates"));
    bar->addWidget(m_dates);

    m_symbolBox = new QWidget;
    m_symbolBox->setObjectName(QStringLiteral("historySymbolBox"));
    m_symbolBox->setAttribute(Qt::WA_StyledBackground);
    m_symbolBox->setFixedSize(120, 28);
    auto *box = new QHBoxLayout(m_symbolBox);
    box->setContentsMargins(0, 0, 0, 0);
    FilterSearchArgs symbolArgs;
    symbolArgs.hintText = InputTipUtils::enterHintText();
    symbolArgs.onChanged = [this](const QString &text) {
        onSymbolEdited(text);
    };
    symbolArgs.onTap = [this] {
        toggleSymbolList();
    };
    m_symbol = new FilterSearchCommon(std::move(symbolArgs));
    m_symbol->setObjectName(QStringLiteral("historySymbol"));
    m_symbol->setAccessibleName(Message::text(QStringLiteral("symbol")));
    m_symbol->setText(m_manager->getHistorySymbolName());
    box->addWidget(m_symbol);
    bar->addSpacing(32);
    bar->addWidget(m_symbolBox);
    bar->addSpacing(32 + 4);
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setFixedSize(96, 34);
    m_search->setCursor(Qt::PointingHandCursor);
    connect(m_search, &QPushButton::clicked, this, &HistoryPageView::search);
    bar->addWidget(m_search);
    bar->addStretch(1);
    auto *barScroll = new QScrollArea;
    barScroll->setObjectName(QStringLiteral("historyFilterScroll"));
    barScroll->setFrameShape(QFrame::NoFrame);
    // Lets the bar fill a wide page; on a page narrower than the bar's contents it keeps its least
    // width and scrolls sideways.
    barScroll->setWidgetResizable(true);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    barScroll->setFixedHeight(kFilterBarHeight);
    barScroll->setWidget(m_filterBar);
    column->addWidget(barScroll);

    // Holds the table's place between the two bars, so that rebuildTable() can put a new table
    // there without touching the rest of the column.
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_tableHolder, 1);

    m_bottomBar->setObjectName(QStringLiteral("historyBottomBar"));
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(8, 0, 8, 0);
    m_download->setObjectName(QStringLiteral("historyDownload"));
    m_download->setFixedSize(96, 30);
    m_download->setCursor(Qt::PointingHandCursor);
    connect(m_download, &QPushButton::clicked, this,
            [this] { m_manager->downLoadHistoryDataToExcelByRequest(); });
    bottom->addWidget(m_download);
    bottom->addStretch(1);
    bottom->addWidget(m_pager);
    bottom->addStretch(1);
    m_totals->setObjectName(QStringLiteral("historyTotals"));
    bottom->addWidget(m_totals);
    column->addWidget(m_bottomBar);

    m_busy->setObjectName(QStringLiteral("historyBusy"));
    // The indicator floats over the page outside any layout, so it gets its size here and its
    // position in resizeEvent().
    m_busy->resize(m_busy->sizeHint());

    // Runs for each of the three pop-ups. Folding the range button is right for the other two as
    // well, since the range list cannot be open beside them.
    m_popups->onClosed = [this](int) {
        m_range->setExpanded(false);
    };
    connect(m_manager.get(), &HistoryPageDataManager::changed, this, &HistoryPageView::refresh);
    connect(m_manager.get(), &HistoryPageDataManager::downloadStateChanged, this, &HistoryPageView::refresh);
    connect(m_manager.get(), &HistoryPageDataManager::toastRequested, this,
            [](const QString &text) { UIUtils::showToast(text); });
    connect(m_manager.get(), &HistoryPageDataManager::platformToastRequested, this,
            [](const QString &text) { UIUtils::showPlatformToast(text); });
    connect(&Message::instance(), &Message::languageChanged, this, &HistoryPageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &HistoryPageView::applyTheme);
    if (panel) {
        // The page searches again each time its tab is chosen after it was
        // left (ticket mode); the first showing has just asked.
        panel->addPageChangedObserver(
            QStringLiteral("HistoryPageView"), this, [this](BookDesktopTabType tab) {
                // The flag is set on the first change to another tab and stays set. Going from
                // History to another tab and back therefore searches in ticket mode, while
                // choosing History before any other tab does not.
                if (tab != BookDesktopTabType::history) {
                    m_searchWhenChosen = true;
                } else if (m_searchWhenChosen && m_session.executionMode() == QLatin1String("ticket")) {
                    exposedSearchAction();
                }
            });
    }

    // Makes the table before the theme is applied. The refresh() inside retranslate() then finds
    // it in place and only updates its rows.
    rebuildTable();
    applyTheme();
    retranslate();
}

HistoryPageView::~HistoryPageView()
{
    // The pop-up goes with the page; its buttons are not told.
    m_popups->onClosed = nullptr;
    m_popups->close();
    if (!m_global.keepPageManagers) {
        m_manager->clear();
    }
}

// Brings the table up to date with the tab model. With the lots column as before, the view is kept
// and only its rows and widths are renewed; otherwise the table model and the view are both made
// anew, because the columns are fixed when the table model is constructed.
void HistoryPageView::rebuildTable()
{
    const bool lots = m_manager->viewModel()->columns().contains(BookTableTitleType::lots);
    if (m_table && lots == m_lotsColumn) {
        m_model->rebuilt();
        m_table->applyOwnWidths();
        return;
    }
    m_lotsColumn = lots;
    // The view goes before the model it was built on. On the first call both are null and the
    // deletes do nothing.
    delete m_table;
    delete m_model;
    const std::shared_ptr<HistoryTabModel> model = m_manager->viewModel();
    // The callbacks below hold the tab model weakly, so the table does not keep it alive. Once it
    // is gone they report no rows, no cells and no widths.
    const std::weak_ptr<HistoryTabModel> weak = model;
    m_model = new HistoryTableModel(
        HistoryTableModel::historyColumns(lots),
        [weak] {
            const auto held = weak.lock();
            return held ? int(held->cells().size()) : 0;
        },
        [weak](int row) -> const BookRow * {
            const auto held = weak.lock();
            // Hands out the address of the cells inside the tab model, not a copy, so it must not
            // be kept across a change of the rows. A row past the end gives null.
            return held && row < held->cells().size() ? &held->cells().at(row).cells : nullptr;
        },
        [weak](int row) {
            const auto held = weak.lock();
            if (!held || row >= held->cells().size()) {
                return QVariantList();
            }
            const SlTpParts &parts = held->cells().at(row).slTp;
            if (parts.sl.isEmpty() && parts.tp.isEmpty()) {
                // Money movements and MT deals have no SL/TP.
                return QVariantList();
            }
            // The order is fixed: SL, its colour, TP, its colour. A missing colour is an invalid
            // QVariant, so a row with only an uncoloured SL of 1.2 gives {"1.2", invalid, "",
            // invalid}.
            return QVariantList{parts.sl, parts.slColor ? QVariant(*parts.slColor) : QVariant(), parts.tp,
                                parts.tpColor ? QVariant(*parts.tpColor) : QVariant()};
        },
        this);
    m_table = new HistoryTableView(
        m_model,
        [weak] {
            const auto held = weak.lock();
            return held ? held->columnWidths() : QList<double>();
        },
        this);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_tableHolder->addWidget(m_table);
}

// Writes the whole state of the view models into the widgets. It can be called at any time after
// construction and as often as needed, since it reads everything afresh and starts no search.
void HistoryPageView::refresh()
{
    rebuildTable();
    const HistoryTabModel &model = *m_manager->viewModel();
    const HistoryRequestViewModel &request = *m_manager->historyViewModel();
    const bool custom = model.selectTimeCustom();
    m_dates->setVisible(custom);
    if (custom) {
        // The date fields show only for the custom range. When another range takes over, an open
        // calendar has lost its fields and is closed too.
        m_dates->setDates(model.startDate, model.endDate);
    } else if (m_popups->isOpen(calendarPopup)) {
        m_popups->close();
    }
    m_range->setTitle(Message::text(model.rangeLabel));
    m_range->setExpanded(m_popups->isOpen(rangeList));
    m_download->setVisible(!m_manager->isMtServer());
    // One state text serves twice: it is the key of the button's label, and while it equals
    // loadingState it blocks a second download.
    m_download->setEnabled(m_manager->downloadStateText() != HistoryPageDataManager::loadingState);
    m_download->setText(Message::text(m_manager->downloadStateText()));
    const std::optional<HistoryPageModel> &page = request.pageInfo();
    // The pager needs a page reply with at least one page; a missing page count is taken as 0 and
    // hides it.
    const bool paged = !m_manager->isMtServer() && page && page->pages.value_or(0) > 0;
    m_pager->setVisible(paged);
    // The restart lasts only while the request is loading. This comes before the pager is filled,
    // so the refresh after a reply already shows the real paging.
    if (!request.isLoading()) {
        m_restartPager = false;
    }
    if (paged) {
        // Requests count pages from 1 and the pager from 0. With 45 rows, 20 to a page, on page 3,
        // the pager gets (45, 20, 2); during a restart it gets (20, 20, 0).
        const int pageSize = int(page->pageSize.value_or(0));
        // While a search restarts the paging, a single page.
        m_pager->setData(m_restartPager ? pageSize : int(page->total.value_or(0)), pageSize,
                         m_restartPager ? 0 : request.currentPage - 1);
    }
    m_totals->setText(LeftToRightText::isolateNumbers(totalsText()));
    m_busy->setVisible(request.isLoading());
    // rebuildTable() may have just added a new table, which would lie above the indicator.
    m_busy->raise();
}

QString HistoryPageView::totalsText() const
{
    const std::optional<HistoryTotalModel> &totals = m_manager->historyViewModel()->totals();
    const HistoryTotalModel values = totals.value_or(HistoryTotalModel{});
    const double withdrawal = values.totalWithdraw.value_or(0);
    // Only a withdrawal above zero gets a minus put before it: 150 is shown as money going out,
    // while 0 or an absent amount stays without a sign.
    const QString withdrawText =
        (withdrawal > 0 ? QStringLiteral("-") : QString()) + money(values.totalWithdraw);
    const auto t = [](const char *key) {
        return Message::text(QLatin1String(key));
    };
    // The own server's line has three amounts; the MT line has five, adding swap and commissions,
    // and takes its profit from totalClosedPL instead of totalProfitLoss.
    if (!m_manager->isMtServer()) {
        return t("total_info_title") + QStringLiteral(": ") + t("profit_and_loss") + QStringLiteral(": ") +
               money(values.totalProfitLoss) + QLatin1Char(' ') + t("deposit") + QStringLiteral(": ") +
               money(values.totalDeposit) + QLatin1Char(' ') + t("withdrawal") + QStringLiteral(": ") +
               withdrawText;
    }
    const QString gap = QStringLiteral("  ");
    return t("total_info_title") + QStringLiteral(": ") + t("order_close_profit") + QStringLiteral(": ") +
           money(values.totalClosedPL) + gap + t("deposit") + QStringLiteral(": ") +
           money(values.totalDeposit) + gap + t("withdrawal") + QStringLiteral(": ") + withdrawText + gap +
           t("total_swap") + QStringLiteral(": ") + money(values.totalSwap) + gap + t("commissions") +
           QStringLiteral(": ") + money(values.totalCommission);
}

void HistoryPageView::search()
{
    m_popups->close();
    // The pager starts again on its first page until the reply comes; a
    // failed search shows the paging it had.
    m_restartPager = true;
    m_manager->searchAction(1);
    if (m_table) {
        m_table->scrollToTop();
    }
    // Shows the new state without waiting for a signal. If no request is loading by now, this also
    // takes m_restartPager back.
    refresh();
}

void HistoryPageView::toggleRangeList()
{
    // The host leaves presses on the anchor alone, so the list is still open when the click
    // arrives here. Were it closed on the press, this click would open it again.
    if (m_popups->isOpen(rangeList)) {
        m_popups->close();
        return;
    }
    QStringList labels;
    // The labels keep the order of DateRanges::offered(), because chooseRange() looks up the
    // chosen index in that same list.
    for (DateRangeType range : DateRanges::offered()) {
        labels.append(DateRanges::labelKey(range));
    }
    BookExpandListWidgetArgs args;
    args.items = labels;
    args.currentValue = m_manager->viewModel()->rangeLabel;
    args.width = 120;
    args.onSelected = [this](int index, const QString &) {
        // The list is still inside this callback; close() only hides it and deletes it later, so
        // going on to chooseRange() is sound.
        m_popups->close();
        chooseRange(index);
    };
    auto *list = new BookExpandListWidget(std::move(args));
    list->setObjectName(QStringLiteral("historyRangeList"));
    m_popups->open(rangeList, list, m_range, kListTop);
    // Must follow open(), which closes the pop-up open before and so folds this button through
    // onClosed.
    m_range->setExpanded(true);
}

QWidget *HistoryPageView::symbolListView()
{
    BookExpandListWidgetArgs args;
    args.items = m_manager->viewModel()->filteredSymbolNames();
    // Symbol names are shown as they stand, unlike the range labels, which are keys looked up in
    // the current language.
    args.itemsAreTextKeys = false;
    args.currentValue = m_symbol->text();
    args.width = 100;
    args.onSelected = [this](int, const QString &name) {
        chooseSymbol(name);
    };
    auto *list = new BookExpandListWidget(std::move(args));
    list->setObjectName(QStringLiteral("historySymbolList"));
    return list;
}

void HistoryPageView::toggleSymbolList()
{
    if (m_popups->isOpen(symbolList)) {
        m_popups->close();
        return;
    }
    m_popups->open(symbolList, symbolListView(), m_symbolBox, kFieldPopupTop);
}

// Each edit narrows the list and puts the text, even half a name, into the request's symbol. An
// empty field brings back the full list.
void HistoryPageView::onSymbolEdited(const QString &text)
{
    HistoryTabModel &model = *m_manager->viewModel();
    if (text.isEmpty()) {
        model.initFilterSymbols();
    } else {
        model.filterSymbolsByInput(text);
    }
    m_manager->historyViewModel()->symbol = text;
    // An open list is swapped in place, which sends no onClosed; if none is open, typing opens it.
    if (m_popups->isOpen(symbolList)) {
        m_popups->replace(symbolListView());
    } else {
        m_popups->open(symbolList, symbolListView(), m_symbolBox, kFieldPopupTop);
    }
}

void HistoryPageView::chooseSymbol(const QString &name)
{
    m_symbol->setText(name);
    m_manager->historyViewModel()->symbol = name;
    m_manager->viewModel()->filterSymbolsByInput(name);
    // Records a choice made from the list; typing in the field does not set it.
    m_manager->viewModel()->pickedSymbol = name;
    // Nothing is asked until Search.
    m_popups->close();
}

void HistoryPageView::openCalendar(TimeSelectType target)
{
    HistoryTabModel &model = *m_manager->viewModel();
    if (!model.selectTimeCustom()) {
        return;
    }
    // The calendar reports only a date, so the field it was opened for is remembered here for
    // chooseDate() to read.
    model.calendarTarget = target;
    const std::optional<QDateTime> &shown = target == TimeSelectType::start ? model.startDate : model.endDate;
    // A field without a date opens the calendar with no day selected.
    auto *calendar = new CalendarSelectionView(shown ? std::optional<QDate>(shown->date()) : std::nullopt,
                                               [this](const QDate &date) { chooseDate(date); });
    calendar->setObjectName(QStringLiteral("historyCalendar"));
    m_popups->open(calendarPopup, calendar, m_dates, kFieldPopupTop);
}

void HistoryPageView::chooseDate(const QDate &date)
{
    HistoryTabModel &model = *m_manager->viewModel();
    if (model.calendarTarget == TimeSelectType::start) {
        // The start takes the first second of its day and the end the last, so choosing 3 March
        // for both covers that whole day.
        model.startDate = QDateTime(date, QTime(0, 0, 0));
    } else {
        model.endDate = QDateTime(date, QTime(23, 59, 59));
    }
    m_popups->close();
    refresh();
}

int HistoryPageView::openPopup() const
{
    return m_popups->openId();
}

QWidget *HistoryPageView::popupView() const
{
    return m_popups->content();
}

void HistoryPageView::chooseRange(int rangeIndex)
{
    const QList<DateRangeType> ranges = DateRanges::offered();
    // An index outside the offered ranges changes nothing.
    if (rangeIndex < 0 || rangeIndex >= ranges.size()) {
        return;
    }
    const DateRangeType range = ranges.at(rangeIndex);
    HistoryTabModel &model = *m_manager->viewModel();
    model.setupDate(range, AppClock::current().currentDateTime(), m_app.timezone());
    // The custom range only brings up the date fields, and its query waits for Search. Any other
    // range is complete already and is asked for at once from page 1.
    if (range != DateRangeType::custom) {
        m_manager->historyViewModel()->currentPage = 1;
        m_manager->historyViewModel()->queryDataByDate(false, range, std::nullopt, std::nullopt, 1);
    }
    refresh();
}

void HistoryPageView::exposedSearchAction()
{
    m_manager->searchAction();
}

void HistoryPageView::retranslate()
{
    FilterBarPage::retranslate(m_search, m_symbol, InputTipUtils::enterHintText(), m_popups);
    // The range title, the download button and the totals are also texts, and refresh() looks them
    // up again.
    refresh();
}

void HistoryPageView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    // White stands in when the theme has no such text style or the style has no colour.
    const QColor text = theme.primaryTextTheme.displayMedium.value_or(TextStyle()).colorOr(Qt::white);
    FilterBarPage::applyTheme(this,
                              {QStringLiteral("historyPage"),
                               QStringLiteral("historyFilterBar"),
                               QStringLiteral("historyFilterScroll"),
                               QStringLiteral("historySymbolBox"),
                               {QStringLiteral("historySearch"), QStringLiteral("historyDownload")}},
                              m_dates, m_popups,
                              QStringLiteral("QLabel#historyTotals { color: %1; font-size: 14px; }"
                                             "QPushButton#historyDownload:disabled { color: %2; }")
                                  .arg(text.name(), theme.disabledColor.name()));
}

void HistoryPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout moves the indicator, so each new page size has to centre it again.
    FilterBarPage::centreBusy(m_busy);
}
