#pragma once

#include "business/asset/account_rate_symbol_model.h"

#include <QList>
#include <QWidget>

#include <optional>

class AccountLabel;
class QLabel;

// An account-wide rate under a title: the mode's label with the rate, the
// minimum commission and the dealt-currency switch when the row has them,
// then a divider.
class AccountCommissionRateView : public QWidget
{
    Q_OBJECT
public:
    AccountCommissionRateView(const AccountRateSymbolModel &row, const QString &title,
                              QWidget *parent = nullptr);

    // The texts shown, top to bottom, start then end of each line ("radio:on"
    // or "radio:off" for the switch image).
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// One per-symbol rate: a line with an arrow, the symbol and its rate; a tap
// shows or hides the asset type, mode, minimum commission and the
// dealt-currency switch. The expanded state lives in the row.
class AccountCommissionRateWidget : public QWidget
{
    Q_OBJECT
public:
    AccountCommissionRateWidget(AccountRateSymbolModel *row, QWidget *parent = nullptr);

    // Same as a tap on the line.
    void toggle();
    bool detailsShown() const;
    QStringList detailLines() const { return m_detailLines; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild();

    AccountRateSymbolModel *m_row;
    QLabel *m_arrow;
    QWidget *m_details;
    QStringList m_detailLines;
};

// The content of a commission tab: "By Account" with the account-wide rate
// when there is one, "By Symbol", and the per-symbol rates in a scrolling list.
class CommissionRateTabWidget : public QWidget
{
    Q_OBJECT
public:
    CommissionRateTabWidget(const std::optional<AccountRateSymbolModel> &accountRow,
                            QList<AccountRateSymbolModel> *rows, QWidget *parent = nullptr);

    AccountCommissionRateView *accountView() const { return m_accountView; }
    const QList<AccountCommissionRateWidget *> &rowWidgets() const { return m_rowWidgets; }

private:
    AccountCommissionRateView *m_accountView = nullptr;
    QList<AccountCommissionRateWidget *> m_rowWidgets;
};

// The tab "fx_commission".
class CommissionRateFXWidget : public CommissionRateTabWidget
{
    Q_OBJECT
public:
    using CommissionRateTabWidget::CommissionRateTabWidget;
};

// The tab "stock_cfd_crypto_comm".
class CommissionRateOtherWidget : public CommissionRateTabWidget
{
    Q_OBJECT
public:
    using CommissionRateTabWidget::CommissionRateTabWidget;
};
