/*
 * Builds the history page: a filter bar, the table, a bottom bar with download, pager and totals,
 * and a busy strip on top. The widgets write the trader's choices straight into the manager's
 * models; the manager's changed() leads back to refresh(), which reads the models again and
 * updates the widgets. The table is made anew only when the lots column comes or goes. A theme
 * change runs applyTheme(), and a language change runs retranslate(), which ends in refresh().
 */
#include "business/history/history_page_view.h"

#include "app/global/app_utils.h"
#include "business/books/book_common_function_desktop.h"
#include "business/books/desktop/page_indicator_widget.h"
#include "business/common/settings_data/settings_data_manager_desktop.h"
#include "business/history/history_page_data_manager.h"
#include "business/history/history_table.h"
#include "business/main/global_data_manager.h"
#include "common/languages/input_tip_utils.h"
#include "common/languages/message_utils.h"
#include "common/utils/app_clock.h"
#include "common/utils/desktop/ui_utils.h"
#include "common/utils/string_utils.h"
#include "res/current_theme.h"

#include <QCompleter>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFilterBarHeight = 45;
constexpr int kBottomBarHeight = 40;

QString money(const std::optional<double> &value)
{
    // A missing amount is shown as 0.
    return StringUtils::getDecimalPrice(2, value.value_or(0));
}

} // namespace

// The pager counts from 0 and the search from 1: a click on index 2 runs searchAction(3), and
// refresh() takes the 1 off again. Widgets made here without a parent get one when their layout
// takes them in.
HistoryPageView::HistoryPageView(QWidget *parent)
    : QWidget(parent)
    , m_manager(std::make_shared<HistoryPageDataManager>())
    , m_tableHolder(new QVBoxLayout)
    , m_range(new QToolButton)
    , m_start(new QDateEdit)
    , m_end(new QDateEdit)
    , m_symbol(new QLineEdit)
    , m_search(new QPushButton)
    , m_download(new QPushButton)
    , m_pager(new PageIndicatorWidget([this](int, int index) { m_manager->searchAction(index + 1); }))
    , m_totals(new QLabel)
    , m_busy(new QProgressBar(this))
    , m_filterBar(new QWidget)
    , m_bottomBar(new QWidget)
{
    setObjectName(QStringLiteral("historyPage"));
    // A QWidget subclass needs this attribute to paint a style sheet background; without it the
    // page colour from applyTheme() would not show.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_filterBar->setObjectName(QStringLiteral("historyFilterBar"));
    m_filterBar->setFixedHeight(kFilterBarHeight);
    auto *bar = new QHBoxLayout(m_filterBar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(8);
    m_range->setObjectName(QStringLiteral("historyRange"));
    m_range->setPopupMode(QToolButton::InstantPopup);
    m_range->setMinimumWidth(120);
    auto *menu = new QMenu(m_range);
    const QList<DateRangeType> ranges = DateRanges::offered();
    for (int i = 0; i < ranges.size(); ++i) {
        // The actions start without text. retranslate() fills them in by position, so the menu
        // must keep the order of offered().
        QAction *action = menu->addAction(QString());
        action->setData(i);
        connect(action, &QAction::triggered, this, [this, i] { chooseRange(i); });
    }
    m_range->setMenu(menu);
    bar->addWidget(m_range);
    for (QDateEdit *edit : {m_start, m_end}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setFixedHeight(28);
        bar->addWidget(edit);
    }
    m_start->setObjectName(QStringLiteral("historyStartDate"));
    m_end->setObjectName(QStringLiteral("historyEndDate"));
    // The start is stored as 00:00:00 and the end as 23:59:59, so the last day counts in full.
    // Picking a date sends no query; that waits for the search button.
    connect(m_start, &QDateEdit::dateChanged, this, [this](QDate date) {
        m_manager->viewModel()->calendarTarget = TimeSelectType::start;
        m_manager->viewModel()->startDate = QDateTime(date, QTime(0, 0, 0));
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](QDate date) {
        m_manager->viewModel()->calendarTarget = TimeSelectType::end;
        m_manager->viewModel()->endDate = QDateTime(date, QTime(23, 59, 59));
    });

    m_symbol->setObjectName(QStringLiteral("historySymbol"));
    m_symbol->setFixedSize(120, 28);
    // The request model may have come from the registry with a symbol already set, so the input
    // starts from it.
    m_symbol->setText(m_manager->getHistorySymbolName());
    auto *names = new QStringListModel(m_manager->viewModel()->filteredSymbolNames(), m_symbol);
    auto *completer = new QCompleter(names, m_symbol);
    // Matches anywhere in the name and in either case: "usd" finds EURUSD as well as USDJPY.
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    m_symbol->setCompleter(completer);
    connect(m_symbol, &QLineEdit::textEdited, this, [this, names](const QString &text) {
        HistoryPageModelDesktop &model = *m_manager->viewModel();
        if (text.isEmpty()) {
            model.initFilterSymbols();
        } else {
            model.filterSymbolsByInput(text);
        }
        names->setStringList(MsgHistoryDataManager::symbols());
        m_manager->historyViewModel()->symbol = text;
    });
    // The completer puts the picked name in with setText(), which does not send textEdited, so the
    // handler above misses it and the symbol has to be stored here.
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &name) {
        m_manager->historyViewModel()->symbol = name;
        m_manager->viewModel()->filterSymbolsByInput(name);
        m_manager->viewModel()->pickedSymbol = name;
    });
    bar->addSpacing(24);
    bar->addWidget(m_symbol);
    bar->addSpacing(4);
    m_search->setObjectName(QStringLiteral("historySearch"));
    m_search->setFixedHeight(28);
    connect(m_search, &QPushButton::clicked, this, &HistoryPageView::search);
    bar->addWidget(m_search);
    bar->addStretch(1);
    column->addWidget(m_filterBar);

    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_tableHolder, 1);

    m_bottomBar->setObjectName(QStringLiteral("historyBottomBar"));
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(8, 0, 8, 0);
    m_download->setObjectName(QStringLiteral("historyDownload"));
    m_download->setFixedHeight(30);
    // The returned task can be let go: a QCoro task starts when called and runs on without being
    // held, and the window stays responsive during the request.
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
    // A range of 0 to 0 makes the bar show a moving busy indicator instead of a percentage. It
    // sits in no layout; resizeEvent() places it.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 6);

    connect(m_manager.get(), &HistoryPageDataManager::changed, this, &HistoryPageView::refresh);
    connect(m_manager.get(), &HistoryPageDataManager::downloadStateChanged, this, &HistoryPageView::refresh);
    // With the view as context, these connections end with it even if something else still holds
    // the manager.
    connect(m_manager.get(), &HistoryPageDataManager::toastRequested, this,
            [](const QString &text) { UIUtils::showToast(text); });
    connect(m_manager.get(), &HistoryPageDataManager::platformToastRequested, this,
            [](const QString &text) { UIUtils::showPlatformToast(text); });
    connect(&Message::instance(), &Message::languageChanged, this, &HistoryPageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &HistoryPageView::applyTheme);

    rebuildTable();
    applyTheme();
    // Comes last because its refresh() sets visibility, pager and totals, and needs the table and
    // all widgets in place.
    retranslate();
}

HistoryPageView::~HistoryPageView()
{
    // When page managers are kept, clear() is skipped and the models stay registered, where the
    // next manager finds them.
    if (!GlobalDataManager::instance().keepPageManagers) {
        m_manager->clear();
    }
}

void HistoryPageView::rebuildTable()
{
    const bool lots = m_manager->viewModel()->columns().contains(BookTableTitleType::lots);
    // The columns are fixed when the table model is made, so only a change of the lots column
    // needs a new table. Otherwise the present one is told that its rows changed and sets its
    // widths again.
    if (m_table && lots == m_lotsColumn) {
        m_model->rebuilt();
        m_table->applyOwnWidths();
        return;
    }
    m_lotsColumn = lots;
    // The view goes before the model it was built on, so it never refers to a deleted one.
    delete m_table;
    delete m_model;
    const std::shared_ptr<HistoryPageModelDesktop> model = m_manager->viewModel();
    // The table's callbacks hold the tab model weakly, so they do not keep it alive; once it is
    // gone the table has 0 rows and no widths.
    const std::weak_ptr<HistoryPageModelDesktop> weak = model;
    m_model = new HistoryTableModel(
        HistoryTableModel::historyColumns(lots),
        [weak] {
            const auto held = weak.lock();
            return held ? int(held->cells().size()) : 0;
        },
        [weak](int row) -> const BookRow * {
            const auto held = weak.lock();
            // The row is tested because the cells may have shrunk since the table last counted
            // them. The pointer is borrowed and must not be kept past the next change of the
            // cells.
            return held && row < held->cells().size() ? &held->cells().at(row).cells : nullptr;
        },
        [weak](int row) {
            const auto held = weak.lock();
            if (!held || row >= held->cells().size()) {
                return QVariantList();
            }
            const SlTpParts &parts = held->cells().at(row).slTp;
            // Four slots in fixed order: sl, its colour, tp, its colour. An unset colour goes in
            // as an invalid QVariant, so the later slots keep their places.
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

void HistoryPageView::refresh()
{
    rebuildTable();
    const HistoryPageModelDesktop &model = *m_manager->viewModel();
    const HistoryRequestViewModel &request = *m_manager->historyViewModel();
    const bool custom = model.selectTimeCustom();
    m_start->setVisible(custom);
    m_end->setVisible(custom);
    if (custom) {
        // setDate() would otherwise send dateChanged, whose handlers write startDate, endDate and
        // calendarTarget back into the model as if the trader had picked a date.
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        if (model.startDate) {
            m_start->setDate(model.startDate->date());
        }
        if (model.endDate) {
            m_end->setDate(model.endDate->date());
        }
    }
    m_download->setVisible(!HistoryPageDataManager::isMtServer());
    m_download->setEnabled(m_manager->downloadStateText() != HistoryPageDataManager::loadingState);
    m_download->setText(Message::text(m_manager->downloadStateText()));
    const std::optional<HistoryPageModel> &page = request.pageInfo();
    // The pager needs the own server, a reply with page data and at least one page; a missing page
    // count is taken as 0.
    const bool paged = !HistoryPageDataManager::isMtServer() && page && page->pages.value_or(0) > 0;
    m_pager->setVisible(paged);
    // Ends the restart before the pager gets its data, so the reply's own figures show at once. It
    // also ends here when searchAction() refused the dates and sent nothing.
    if (!request.isLoading()) {
        m_restartPager = false;
    }
    if (paged) {
        // With 95 records, 20 to a page, and page 3 current, the pager gets 95, 20 and index 2;
        // during a restart it gets 20, 20 and 0.
        const int pageSize = int(page->pageSize.value_or(0));
        // While a search restarts the paging, a single page.
        m_pager->setData(m_restartPager ? pageSize : int(page->total.value_or(0)), pageSize,
                         m_restartPager ? 0 : request.currentPage - 1);
    }
    m_totals->setText(totalsText());
    m_busy->setVisible(request.isLoading());
    // A table made again by rebuildTable() is a newer child and would lie over the bar.
    m_busy->raise();
}

QString HistoryPageView::totalsText() const
{
    const std::optional<HistoryTotalModel> &totals = m_manager->historyViewModel()->totals();
    // Before the first totals arrive a default value stands in, and its unset sums print as 0.
    const HistoryTotalModel values = totals.value_or(HistoryTotalModel{});
    // A withdrawal above 0 gets a minus in front, so 50 is shown as negative; 0 gets none.
    const double withdrawal = values.totalWithdraw.value_or(0);
    const QString withdrawText =
        (withdrawal > 0 ? QStringLiteral("-") : QString()) + money(values.totalWithdraw);
    const auto t = [](const char *key) {
        return Message::text(QLatin1String(key));
    };
    // The own server's line has one profit and loss figure, while the MT line lists closed profit,
    // swap and commission separately.
    if (!HistoryPageDataManager::isMtServer()) {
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
    // The pager starts again on its first page until the reply comes; a
    // failed search shows the paging it had.
    m_restartPager = true;
    // Page 1 is passed because the stored page belongs to the earlier search. The restart flag is
    // already up, so a changed() sent during this call shows the single page too.
    m_manager->searchAction(1);
    if (m_table) {
        m_table->scrollToTop();
    }
    // Shows the busy bar and the restarted pager now, without waiting for changed().
    refresh();
}

void HistoryPageView::chooseRange(int rangeIndex)
{
    const QList<DateRangeType> ranges = DateRanges::offered();
    // The index must fit offered(), the list the menu was built from.
    if (rangeIndex < 0 || rangeIndex >= ranges.size()) {
        return;
    }
    const DateRangeType range = ranges.at(rangeIndex);
    HistoryPageModelDesktop &model = *m_manager->viewModel();
    model.setupDate(range, AppClock::current().currentDateTime(), AppUtils::instance().timezone());
    // A fixed range is queried at once. Custom only brings up the date inputs and waits for the
    // search button. currentPage is reset as well, since a later searchAction() without a page
    // reads it.
    if (range != DateRangeType::custom) {
        m_manager->historyViewModel()->currentPage = 1;
        m_manager->historyViewModel()->queryDataByDate(false, range, std::nullopt, std::nullopt, 1);
    }
    // Puts the new range's label on the button and, through refresh(), shows or hides the date
    // inputs.
    retranslate();
}

void HistoryPageView::exposedSearchAction()
{
    // Repeats the search on the stored page, unlike search(), which goes back to page 1 and
    // scrolls up.
    m_manager->searchAction();
}

void HistoryPageView::retranslate()
{
    m_range->setText(Message::text(m_manager->viewModel()->rangeLabel));
    const QList<QAction *> actions = m_range->menu()->actions();
    const QList<DateRangeType> ranges = DateRanges::offered();
    for (int i = 0; i < actions.size() && i < ranges.size(); ++i) {
        actions.at(i)->setText(Message::text(DateRanges::labelKey(ranges.at(i))));
    }
    m_symbol->setPlaceholderText(InputTipUtils::enterHintText());
    m_search->setText(Message::text(QStringLiteral("search")));
    refresh();
}

void HistoryPageView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    // The selectors go by object name, so they must match the names set in the constructor. %3,
    // the text colour, serves both the totals and the symbol input.
    setStyleSheet(QStringLiteral("QWidget#historyPage { background: %1; }"
                                 "QWidget#historyFilterBar { border-bottom: 1px solid %2; }"
                                 "QLabel#historyTotals { color: %3; font-size: 14px; }"
                                 "QLineEdit#historySymbol { background: %4; color: %3; border: none; "
                                 "border-radius: 4px; padding: 0 6px; }")
                      .arg(theme.scaffoldColor.name(), theme.dividerColor.name(),
                           theme.colorScheme.onSurface.name(), theme.cardColor.name()));
}

void HistoryPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centred by hand: in a view of 800 by 600 the 60 by 6 bar lands at x 370, y 297.
    m_busy->move((width() - m_busy->width()) / 2, (height() - m_busy->height()) / 2);
}
