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

// What the MT4/MT5 account strips show (the title bar's, and the one under
// the tickets table), read from the account page: the held account's balance
// with the signed-in account's own currency, and the account page's header
// cells (open P&L, equity, required margin, available margin, margin level).
// `changed` follows each change of a cell and, while the account page held no
// account when this was made, each account event.
class AccountMTValues final : public QObject
{
    Q_OBJECT
public:
    // The header cells by their place in the account page's list.
    enum class Cell { openPL, equity, required, available, marginLevel };

    explicit AccountMTValues(std::shared_ptr<AccountPageDataManager> manager, QObject *parent = nullptr);
    ~AccountMTValues() override;

    // The account page's account, or none.
    AccountInfoPtr held() const;
    // The balance as the shortest decimal that reads back to it, with at
    // least one decimal and no grouping, and the currency of the account's
    // own settings ("USD" while unknown): "1000.0 USD".
    QString balanceText() const;
    // A header cell, or nullptr when the account page has none.
    AccountCellDataObj *cell(Cell which) const;

Q_SIGNALS:
    void changed();

private:
    void takeAccountInfo();

    std::shared_ptr<AccountPageDataManager> m_manager;
    AccountInfoPtr m_ownInfo;
    QString m_busKey;
    QList<QPointer<AccountCellDataObj>> m_cells;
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

    // Label and value of each group, in order.
    const QList<AccountLabel *> &labels() const { return m_labels; }
    const QList<AccountLabel *> &values() const { return m_values; }
    bool arrowsShown() const { return m_row->arrowsShown(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void refresh();
    // The six groups are wider than most title bars leave them: the arrows
    // follow whenever they do not fit, so the last ones can be reached.
    void updateArrows();

    AccountMTValues *m_source;
    AccountStripRow *m_row;
    QList<QPointer<AccountCellDataObj>> m_cells;
    QList<AccountLabel *> m_labels;
    QList<AccountLabel *> m_values;
};
