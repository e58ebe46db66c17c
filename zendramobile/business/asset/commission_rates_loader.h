#pragma once

#include "business/asset/account_rate_symbol_model.h"
#include "core/network/http_response.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

// The data of the commission-rates dialog: the account-wide rates from the
// back office's user record of the current login and the per-symbol rates
// from its commission group settings, turned into rows. Both requests run
// together once the background back-office sign-in has succeeded; `loaded`
// turns true (and stays) when both have answered, whatever they answered.
//
// Of the user record only the commission members are read; nothing else of
// it (identity, address, contact, tokens) is kept or shown.
class HttpUtils;
class Session;
class SignInHelper;

class CommissionRatesLoader : public QObject
{
    Q_OBJECT
public:
    // Reads the rates of the login of the signed-in state `session` through
    // `http` once the background back-office login of `backOffice` allows
    // (none: only when that login has ended at the start); all outlive the
    // loader.
    CommissionRatesLoader(HttpUtils &http, SignInHelper *backOffice, const Session &session,
                          QObject *parent = nullptr);
    ~CommissionRatesLoader() override;

    // Registers with the sign-in's back-office listeners and loads at once
    // when the back-office sign-in has already finished.
    void start();

    // Exactly two after a user answer: FX first, stock/CFD/crypto second.
    const QList<AccountRateSymbolModel> &accountRows() const { return m_accountRows; }
    const QList<AccountRateSymbolModel> &fxRows() const { return m_fxRows; }
    const QList<AccountRateSymbolModel> &otherRows() const { return m_otherRows; }
    QList<AccountRateSymbolModel> &fxRows() { return m_fxRows; }
    QList<AccountRateSymbolModel> &otherRows() { return m_otherRows; }
    bool loaded() const { return m_loaded; }

    // The empty text for a missing or null value, else its text form
    // (numbers as written in JSON, true as "true").
    static QString convertToString(const QVariant &value);
    // A commission value as shown: read as a decimal number (0 when empty
    // or not a number) and grouped in thousands without a trailing ".0".
    static QString formatValue(const QVariant &value);

    // The rows of an answer; none when the answer changes nothing (also when
    // it is malformed, which is logged). The commission list keeps the rows
    // made before a malformed element.
    static std::optional<QList<AccountRateSymbolModel>> accountRowsFrom(const HttpResponse &response);
    struct SymbolRows
    {
        QList<AccountRateSymbolModel> fx;
        QList<AccountRateSymbolModel> other;
    };
    static std::optional<SymbolRows> symbolRowsFrom(const HttpResponse &response);

Q_SIGNALS:
    // Rows or the loaded flag changed.
    void changed();

private:
    QCoro::Task<> requestData();
    // The load with nobody awaiting it: whatever it throws is logged.
    QCoro::Task<> requestLogged();
    QString listenerKey() const;

    HttpUtils &m_http;
    SignInHelper *m_backOffice;
    const Session &m_session;
    QList<AccountRateSymbolModel> m_accountRows;
    QList<AccountRateSymbolModel> m_fxRows;
    QList<AccountRateSymbolModel> m_otherRows;
    bool m_loaded = false;
    bool m_started = false;
};
