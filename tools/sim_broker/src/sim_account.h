#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The two dialects of the trading server: the maker's own server and the
// MT4/MT5 gateway. The dialect belongs to the account, so one simulator port
// can serve accounts of both.
enum class SimServerDialect { Native, Mt4, Mt5 };

// One trading account of a scenario. Passwords here are test credentials of
// the simulator, never real ones.
struct SimAccount
{
    QString login;
    QString password;
    QString name;
    SimServerDialect dialect = SimServerDialect::Native;
    QString execMode = QStringLiteral("position"); // "position" or "ticket" (MT is always ticket)
    QString currency = QStringLiteral("USD");
    double balance = 100000;
    double marginRate = 0.01; // required margin per unit of notional (1:100)
    bool demo = true;
    bool viewOnly = false;
    bool enable2FA = false;
    bool enableKYC = false;
    bool lessAck = false; // grant "LessAck" at login
    bool tradingEnabled = true;
    int domain = 1;
    QStringList linkedLogins;
    QJsonObject profile;
    QByteArray certificatePem; // client certificate whose key signs requests
    bool requireSignature = false;
    // Answer the REST login's "Tok" encrypted to certificatePem (an RSA
    // certificate), marked "encryption": "certificate".
    bool encryptToken = false;

    int mtVersion() const
    {
        return dialect == SimServerDialect::Mt4 ? 4 : dialect == SimServerDialect::Mt5 ? 5 : 0;
    }
    bool isMt() const { return dialect != SimServerDialect::Native; }
    bool ticketMode() const { return isMt() || execMode == QLatin1String("ticket"); }

    static SimAccount fromJson(const QJsonObject &json);
};
