#pragma once

#include "business/books/ui/book_filter_widgets.h"

#include <QWidget>

#include <memory>

class BookExpandClickWidget;
class AppUtils;
class BusinessManager;
class FilterPopupHost;
class FilterSearchCommon;
class GlobalDataManager;
class HistoryTableModel;
class HistoryTableView;
class MessagePageDataManager;
class QPushButton;
class Session;
class SettingsDataManager;
class TimeRangeInputWidget;
class TradeMessageManager;

// The Messages tab: a filter bar (filter kind, its value, range, custom
// dates, Search) above the table of the current account's trade messages;
// scrolling to the end of the table asks for the next page. The lists and
// the calendar are the books' shared pop-ups, opened below their buttons.
class MessagePageView final : public QWidget
{
    Q_OBJECT
public:
    enum Popup { kindList, valueList, rangeList, calendarPopup };

    // The session's manager says whether the page's manager outlives it;
    // `messages` is the trade-message store a new page manager shows and
    // `business` (the session's, may be null) the holder of the trading
    // client whose symbols it offers; `app` (the session's) tells the time
    // zone of its date windows; the messages' texts follow the account's
    // preferences `accountSettings` (the session's).
    MessagePageView(GlobalDataManager &global, std::shared_ptr<TradeMessageManager> messages,
                    BusinessManager *business, const AppUtils &app,
                    const SettingsDataManager &accountSettings, Session &session, QWidget *parent = nullptr);
    ~MessagePageView() override;

    MessagePageDataManager *manager() const { return m_manager.get(); }
    HistoryTableView *table() const { return m_table; }
    BookExpandClickWidget *kindButton() const { return m_kind; }
    BookExpandClickWidget *valueButton() const { return m_value; }
    FilterSearchCommon *valueBox() const { return m_valueBox; }
    BookExpandClickWidget *rangeButton() const { return m_range; }
    TimeRangeInputWidget *dateInputs() const { return m_dates; }
    QPushButton *searchButton() const { return m_search; }
    QWidget *busyIndicator() const { return m_busy; }

    // The buttons of the bar: each opens or closes its pop-up.
    void toggleKindList();
    void toggleValueList();
    void toggleRangeList();
    void openCalendar(TimeSelectType target);
    // What the pop-ups' choices do.
    void chooseKind(int kindIndex);
    void chooseValue(const QString &value);
    void chooseRange(int rangeIndex);
    void chooseDate(const QDate &date);
    void search();
    // The table reached its end.
    void onScrolledToEnd();
    // The pop-up open now (-1 none) and its view.
    int openPopup() const;
    QWidget *popupView() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void retranslate();
    void applyTheme();
    void syncButtons();

    GlobalDataManager &m_global;
    std::shared_ptr<MessagePageDataManager> m_manager;
    FilterPopupHost *m_popups;
    HistoryTableModel *m_model;
    HistoryTableView *m_table;
    BookExpandClickWidget *m_kind;
    QWidget *m_valueBoxFrame;
    FilterSearchCommon *m_valueBox;
    BookExpandClickWidget *m_value;
    BookExpandClickWidget *m_range;
    TimeRangeInputWidget *m_dates;
    QPushButton *m_search;
    QWidget *m_busy;
};
