#pragma once

#include "business/asset/account_cell_data_obj.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AccountLabel;
class AccountPageDataManager;
class CommonRadioWidget;
class GlobalDataManager;
class QPushButton;
class QScrollArea;
class QUrl;
class Session;

// One labelled value, 20 high: the label at the start, the value at the end.
// Follows its cell's text, colour and visibility.
class AccountCellRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    explicit AccountCellRow(AccountCellDataObj *cell, QWidget *parent = nullptr);

    AccountLabel *label() const { return m_label; }
    AccountLabel *value() const { return m_value; }

private:
    void refresh();
    void retranslate();

    QPointer<AccountCellDataObj> m_cell;
    AccountLabel *m_label;
    AccountLabel *m_value;
};

// One section column: its cells from the top, then the footer (when given)
// at the bottom start.
class AccountItemWidget : public QWidget
{
    Q_OBJECT
public:
    AccountItemWidget(const QList<AccountCellDataObj *> &cells, QWidget *footer, QWidget *parent = nullptr);

    const QList<AccountCellRow *> &rows() const { return m_rows; }

private:
    QList<AccountCellRow *> m_rows;
};

// The margin gauge, 80 high: the legend "0 · currency · available margin",
// the bar filled by the manager's gauge fill, and the legend
// "0% · Equity % · 100.00%" (mirrored texts in right-to-left layout).
class AccountProgressWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    static constexpr int kBarHeight = 12;
    static constexpr int kMinEndWidth = 50;

    explicit AccountProgressWidget(std::shared_ptr<AccountPageDataManager> manager,
                                   QWidget *parent = nullptr);

    AccountLabel *currencyLabel() const { return m_currency; }
    AccountLabel *availableLabel() const { return m_available; }
    AccountLabel *zeroPercentLabel() const { return m_zeroPercent; }
    AccountLabel *fullPercentLabel() const { return m_fullPercent; }
    QWidget *bar() const { return m_bar; }
    // The fill and colour the bar is painted with (all green when the fill is 0).
    double barFill() const;
    QColor barColor() const;

private:
    void refresh();
    void retranslate();

    std::shared_ptr<AccountPageDataManager> m_manager;
    AccountLabel *m_currency;
    AccountLabel *m_available;
    AccountLabel *m_equityPercent;
    AccountLabel *m_zeroPercent;
    AccountLabel *m_fullPercent;
    QList<QWidget *> m_endColumns;
    QWidget *m_bar;
};

// The Account tab of the book panel: the four section titles over the four
// section columns (summary with the commission-rates or account-statement
// button, margin with the gauge, profit and loss with the title-bar strip
// switch, statistics). Each column is as wide as its texts need; while all
// of them fit, they share the width (a quarter each at most widths); else
// each takes its need, at least 230, and the page scrolls sideways. The page
// is as high as its tallest column needs at least. The cells refresh
// whenever the tab shows.
class AccountPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinColumnWidth = 230;
    static constexpr int kMinPageHeight = 225;
    static constexpr int kTitleRowHeight = 35;
    static constexpr int kScrollAllowance = 8;

    // What the commission-rates button opens (the dialog; tests count it).
    using CommissionOpener = std::function<void(QWidget *context)>;
    // What opens the account statement's address (tests; none: the system's browser).
    using UrlOpener = std::function<bool(const QUrl &)>;

    // The manager is the session's: it holds the page's data manager. The
    // summary's button is chosen by the execution mode of the signed-in
    // state `session`; both outlive the page. The commission-rates button
    // calls `openCommission`, and does nothing when it is none.
    AccountPageView(GlobalDataManager &global, Session &session, QWidget *parent = nullptr,
                    CommissionOpener openCommission = {}, UrlOpener openUrl = {});
    ~AccountPageView() override;

    // The narrowest column's width, and each column's.
    int columnWidth() const { return m_columnWidth; }
    const QList<int> &columnWidths() const { return m_columnWidths; }
    // The widths of columns that need `needs` in `available`.
    static QList<int> columnWidthsFor(const QList<int> &needs, int available);
    int columnHeight() const { return m_columnHeight; }
    bool scrollsSideways() const { return m_scrollAllowance > 0; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<AccountItemWidget *> columns() const { return m_columns; }
    QList<AccountLabel *> titles() const { return m_titles; }
    QPushButton *summaryButton() const { return m_summaryButton; }
    CommonRadioWidget *summaryHeaderSwitch() const { return m_summarySwitch; }
    AccountProgressWidget *gauge() const { return m_gauge; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutContent();
    // What each column needs across: its title and its widest row or footer.
    QList<int> columnNeeds() const;
    void retranslate();
    void applyTheme();
    void applySummaryArrow();
    void onSummaryButton();

    GlobalDataManager &m_global;
    // The signed-in state, for the account statement's address.
    const Session &m_session;
    CommissionOpener m_openCommission;
    UrlOpener m_openUrl;
    std::shared_ptr<AccountPageDataManager> m_manager;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QList<AccountLabel *> m_titles;
    QList<AccountItemWidget *> m_columns;
    QPushButton *m_summaryButton = nullptr;
    QWidget *m_switchSlot = nullptr;
    CommonRadioWidget *m_summarySwitch = nullptr;
    AccountProgressWidget *m_gauge = nullptr;
    bool m_commissionButton = false;
    int m_columnWidth = kMinColumnWidth;
    QList<int> m_columnWidths;
    int m_columnHeight = 0;
    int m_scrollAllowance = 0;
    bool m_relayoutPending = false;
};
