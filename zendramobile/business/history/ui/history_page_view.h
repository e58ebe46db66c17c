#pragma once

#include "business/books/ui/book_filter_widgets.h"

#include <QWidget>

#include <memory>

class AppConfigs;
class AppUtils;
class BookExpandClickWidget;
class BusinessManager;
class EventBus;
class BookPanelViewModel;
class FilterPopupHost;
class FilterSearchCommon;
class GlobalDataManager;
class HistoryPageDataManager;
class HistoryPresenter;
class HttpUtils;
class HistoryTableModel;
class HistoryTableView;
class PageIndicatorWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Session;
class SpUtils;
class SymbolMap;
class SettingsDataManager;
class TimeRangeInputWidget;

// The History tab: a filter bar (range, custom dates, symbol, Search), the
// history table, and a bottom bar with the workbook download (own server),
// the pager and the totals of the range. The range list, the symbol list and
// the calendar are the books' shared pop-ups, opened below their buttons.
class HistoryPageView final : public QWidget
{
    Q_OBJECT
public:
    // The pop-ups of the filter bar.
    enum Popup { rangeList, symbolList, calendarPopup };

    // panel: the book panel's view model; with it the page searches again
    // each time its tab is chosen (ticket mode).
    // The session's manager says whether the page's manager outlives it; the
    // holder of the trading client (may be null) is the session's too, and so
    // are the trading server's events `events` (serverEvents), and so
    // is `app`, which tells the time zone of the date ranges, and so are the
    // run's configuration, the account's preferences, the signed-in state
    // (its execution mode), the symbol map and the preferences store; the history reads go
    // through http. The presenter (may be none) is handed to the page's manager.
    HistoryPageView(GlobalDataManager &global, BusinessManager *business, EventBus &events,
                    const AppUtils &app, HttpUtils &http, const AppConfigs &configs,
                    const SettingsDataManager &accountSettings, Session &session, const SymbolMap &symbols,
                    const SpUtils &preferences, std::shared_ptr<HistoryPresenter> presenter,
                    QWidget *parent = nullptr, BookPanelViewModel *panel = nullptr);
    ~HistoryPageView() override;

    HistoryPageDataManager *manager() const { return m_manager.get(); }
    // The Search button's action.
    void search();
    // Chooses a range of the range list.
    void chooseRange(int rangeIndex);
    void exposedSearchAction();
    // The bar's buttons and pop-ups.
    void toggleRangeList();
    void toggleSymbolList();
    void openCalendar(TimeSelectType target);
    void chooseSymbol(const QString &name);
    void chooseDate(const QDate &date);
    // The pop-up open now (-1 none) and its view.
    int openPopup() const;
    QWidget *popupView() const;

    HistoryTableView *table() const { return m_table; }
    BookExpandClickWidget *rangeButton() const { return m_range; }
    TimeRangeInputWidget *dateInputs() const { return m_dates; }
    FilterSearchCommon *symbolField() const { return m_symbol; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *downloadButton() const { return m_download; }
    PageIndicatorWidget *pager() const { return m_pager; }
    QLabel *totalsLabel() const { return m_totals; }
    QWidget *busyIndicator() const { return m_busy; }

    // The totals line for the request's totals ("Total: Profit/Loss: ...").
    QString totalsText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildTable();
    void refresh();
    void retranslate();
    void applyTheme();
    void onSymbolEdited(const QString &text);
    QWidget *symbolListView();

    GlobalDataManager &m_global;
    const AppUtils &m_app;
    Session &m_session;
    std::shared_ptr<HistoryPageDataManager> m_manager;
    FilterPopupHost *m_popups;
    QVBoxLayout *m_tableHolder;
    HistoryTableModel *m_model = nullptr;
    HistoryTableView *m_table = nullptr;
    BookExpandClickWidget *m_range;
    TimeRangeInputWidget *m_dates;
    QWidget *m_symbolBox;
    FilterSearchCommon *m_symbol;
    QPushButton *m_search;
    QPushButton *m_download;
    PageIndicatorWidget *m_pager;
    QLabel *m_totals;
    QWidget *m_busy;
    QWidget *m_filterBar;
    QWidget *m_bottomBar;
    bool m_lotsColumn = false;
    // A search is under way: the pager shows one page until it ends.
    bool m_restartPager = false;
    // The tab was left since the page was made: choosing it again searches.
    bool m_searchWhenChosen = false;
};
