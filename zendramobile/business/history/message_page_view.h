#pragma once

#include <QWidget>

#include <memory>

class HistoryTableModel;
class HistoryTableView;
class MessagePageDataManager;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The Messages tab: a filter bar (filter kind, its value, range, custom
// dates, Search) above the table of the current account's trade messages;
// scrolling to the end of the table asks for the next page.
class MessagePageView final : public QWidget
{
    Q_OBJECT
public:
    explicit MessagePageView(QWidget *parent = nullptr);
    ~MessagePageView() override;

    MessagePageDataManager *manager() const { return m_manager.get(); }
    HistoryTableView *table() const { return m_table; }
    QToolButton *kindButton() const { return m_kind; }
    QToolButton *valueButton() const { return m_value; }
    QLineEdit *valueBox() const { return m_valueBox; }
    QToolButton *rangeButton() const { return m_range; }
    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }
    QPushButton *searchButton() const { return m_search; }
    QProgressBar *busyIndicator() const { return m_busy; }

    // What the lists' choices do.
    void chooseKind(int kindIndex);
    void chooseValue(const QString &value);
    void chooseRange(int rangeIndex);
    void search();
    // The table reached its end.
    void onScrolledToEnd();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void retranslate();
    void applyTheme();
    void fillValueMenu();

    std::shared_ptr<MessagePageDataManager> m_manager;
    HistoryTableModel *m_model;
    HistoryTableView *m_table;
    QToolButton *m_kind;
    QLineEdit *m_valueBox;
    QToolButton *m_value;
    QToolButton *m_range;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QPushButton *m_search;
    QProgressBar *m_busy;
};
