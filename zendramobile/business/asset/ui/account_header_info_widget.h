#pragma once

#include "business/asset/account_record.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AccountCellDataObj;
class AccountLabel;
class AccountPageDataManager;
class QHBoxLayout;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class Session;

// A row of label-and-value groups for the title bar, aligned to the end and
// keeping 64 free at its end edge, scrolling sideways from its start edge.
// When the groups do not fit its width, the gaps and the end room narrow
// first, then each group shows its label over its value; only when even that
// is too wide does a pair of arrows step the row by 150.
class AccountStripRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEndRoom = 64;
    static constexpr int kMinGap = 16;
    static constexpr int kScrollStep = 150;

    // How the groups stand: label and value side by side with the full
    // gaps, side by side with narrow gaps, or the label over the value.
    enum class Fit { full, narrow, stacked };

    AccountStripRow(int groupGap, QWidget *parent = nullptr);

    // Appends a group; the label and value are taken over.
    void addGroup(AccountLabel *label, int labelGap, AccountLabel *value);
    // Lays the groups out for the row's width (their texts may have changed).
    void fit();
    Fit currentFit() const { return m_fit; }
    // The width the groups need in a way of standing.
    int neededWidth(Fit fit) const;
    bool arrowsShown() const;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int direction);
    void apply(Fit fit);

    struct Group
    {
        QWidget *box;
        AccountLabel *label;
        AccountLabel *value;
        int labelGap;
    };

    QScrollArea *m_scroll;
    QWidget *m_groups;
    QHBoxLayout *m_groupRow;
    QSpacerItem *m_endRoom = nullptr;
    QToolButton *m_back;
    QToolButton *m_forward;
    int m_groupGap;
    QList<Group> m_groupList;
    Fit m_fit = Fit::full;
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
    AccountStripRow *row() const { return m_row; }

private:
    void retranslate();
    void refresh();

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
// account when this was made, each account event on the page's
// trading-server events (none without the account page). The signed-in
// account and the value decimals are those of the signed-in state it is
// handed.
class AccountMTValues final : public QObject
{
    Q_OBJECT
public:
    // The header cells by their place in the account page's list.
    enum class Cell { openPL, equity, required, available, marginLevel };

    // `session` outlives the values.
    AccountMTValues(std::shared_ptr<AccountPageDataManager> manager, const Session &session,
                    QObject *parent = nullptr);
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
    const Session &m_session;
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
    // `session`, the signed-in state whose account's balance is shown,
    // outlives the strip.
    AccountMTHeaderInfoWidget(std::shared_ptr<AccountPageDataManager> manager, const Session &session,
                              QWidget *parent = nullptr);

    // Label and value of each group, in order.
    const QList<AccountLabel *> &labels() const { return m_labels; }
    const QList<AccountLabel *> &values() const { return m_values; }
    bool arrowsShown() const { return m_row->arrowsShown(); }
    AccountStripRow *row() const { return m_row; }

private:
    void retranslate();
    void refresh();

    AccountMTValues *m_source;
    AccountStripRow *m_row;
    QList<QPointer<AccountCellDataObj>> m_cells;
    QList<AccountLabel *> m_labels;
    QList<AccountLabel *> m_values;
};
