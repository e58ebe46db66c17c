#pragma once

#include <QWidget>

#include <memory>

class HistoryPageDataManager;
class HistoryTableModel;
class HistoryTableView;
class PageIndicatorWidget;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The History tab: a filter bar (range, custom dates, symbol, Search), the
// history table, and a bottom bar with the workbook download (own server),
// the pager and the totals of the range.
class HistoryPageView final : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPageView(QWidget *parent = nullptr);
    ~HistoryPageView() override;

    HistoryPageDataManager *manager() const { return m_manager.get(); }
    // The Search button's action.
    void search();
    // Chooses a range of the range list.
    void chooseRange(int rangeIndex);
    void exposedSearchAction();

    HistoryTableView *table() const { return m_table; }
    QToolButton *rangeButton() const { return m_range; }
    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }
    QLineEdit *symbolField() const { return m_symbol; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *downloadButton() const { return m_download; }
    PageIndicatorWidget *pager() const { return m_pager; }
    QLabel *totalsLabel() const { return m_totals; }
    QProgressBar *busyIndicator() const { return m_busy; }

    // The totals line for the request's totals ("Total: Profit/Loss: ...").
    QString totalsText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildTable();
    void refresh();
    void retranslate();
    void applyTheme();

    std::shared_ptr<HistoryPageDataManager> m_manager;
    QVBoxLayout *m_tableHolder;
    HistoryTableModel *m_model = nullptr;
    HistoryTableView *m_table = nullptr;
    QToolButton *m_range;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QLineEdit *m_symbol;
    QPushButton *m_search;
    QPushButton *m_download;
    PageIndicatorWidget *m_pager;
    QLabel *m_totals;
    QProgressBar *m_busy;
    QWidget *m_filterBar;
    QWidget *m_bottomBar;
    bool m_lotsColumn = false;
    // A search is under way: the pager shows one page until it ends.
    bool m_restartPager = false;
};
