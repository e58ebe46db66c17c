#pragma once

#include "zendra_mds/business/account_info.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AccountCellDataObj;
class AccountLabel;
class AccountPageDataManager;
class QHBoxLayout;
class QScrollArea;
class QToolButton;

// A row of label-and-value groups for the title bar, aligned to the end and
// keeping 64 free at its end edge, scrolling sideways from its start edge; a
// pair of arrows steps it by 150 when the groups do not fit.
class AccountStripRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEndRoom = 64;
    static constexpr int kScrollStep = 150;

    AccountStripRow(int groupGap, QWidget *parent = nullptr);

    // Appends a group; the label and value are taken over.
    void addGroup(AccountLabel *label, int labelGap, AccountLabel *value);
    // Whether the arrows are shown, and when they should be.
    bool arrowsShown() const;
    void setArrowsWanted(bool wanted);
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    void step(int direction);

    QScrollArea *m_scroll;
    QWidget *m_groups;
    QHBoxLayout *m_groupRow;
    QToolButton *m_back;
    QToolButton *m_forward;
    int m_groupGap;
};

// The account strip of the title bar on trading servers of the own kind:
// floating P&L, equity, required margin and available margin from the
// account page's header cells. The title bar shows it only while the
// summary-header switch is on.
class AccountHeaderInfoWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFixedRoom = 268;
    static constexpr int kMinArrowWidth = 114;

    explicit AccountHeaderInfoWidget(std::shared_ptr<AccountPageDataManager> manager,
                                     QWidget *parent = nullptr);

    const QList<AccountLabel *> &values() const { return m_values; }
    const QList<AccountLabel *> &labels() const { return m_labels; }
    double titleWidth() const { return m_titleWidth; }
    double valueWidth() const { return m_valueWidth; }
    bool arrowsShown() const { return m_row->arrowsShown(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void refresh();
    void updateArrows();

    std::shared_ptr<AccountPageDataManager> m_manager;
    QList<QPointer<AccountCellDataObj>> m_cells;
    QList<AccountLabel *> m_labels;
    QList<AccountLabel *> m_values;
    AccountStripRow *m_row;
    double m_titleWidth = 0;
    double m_valueWidth = 0;
};

// The account strip of the title bar on MT4/MT5 servers: balance with the
// account currency, equity, required margin, available margin, margin level
// and open P&L. Shown whatever the summary-header switch says; the values of
// the header cells follow only while the switch is on.
class AccountMTHeaderInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AccountMTHeaderInfoWidget(std::shared_ptr<AccountPageDataManager> manager,
                                       QWidget *parent = nullptr);
    ~AccountMTHeaderInfoWidget() override;

    // Label and value of each group, in order.
    const QList<AccountLabel *> &labels() const { return m_labels; }
    const QList<AccountLabel *> &values() const { return m_values; }

private:
    void takeAccountInfo();
    void retranslate();
    void refresh();

    std::shared_ptr<AccountPageDataManager> m_manager;
    AccountInfoPtr m_ownInfo;
    QString m_busKey;
    QList<QPointer<AccountCellDataObj>> m_cells;
    QList<AccountLabel *> m_labels;
    QList<AccountLabel *> m_values;
};
