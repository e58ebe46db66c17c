#pragma once

#include "sim_account.h"
#include "sim_symbol.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <optional>

// Everything a simulator run starts from: accounts, symbols, the white-label
// record and the knobs of the feed. Deterministic for a given seed.
class SimScenario
{
public:
    quint64 seed = 20240501;
    int quoteIntervalMs = 1000; // 0: quotes only when a test asks
    int chartChunkSize = 500;   // bars per chart-history reply
    bool gzipFrames = true;     // offer "server_transfer_encoding":"gzip"
    int gzipThreshold = 8192;   // frames at least this long go out as gzip binary frames
    int quoteBatchSize = 0;     // >1: quotes of one tick travel in "MsgAry" batches
    int serverTimezoneMinutes = 0;
    int wlVersion = 1;
    QJsonObject whiteLabel; // "Settings", "language", "theme" of the white-label record
    QJsonObject about;      // "info", "logo", "powerByLogo" of the about record
    bool liveHost = false;  // answer of the live-or-demo query
    bool hostRequires2FA = false;
    // The host's login reply carries no user record, so clients sign in by
    // the old process.
    bool legacyLoginReply = false;
    // Run-time state: logins whose PIN code was validated since it was last
    // sent. Until then an account that needs a second factor gets neither a
    // trading session nor a back-office token.
    QSet<QString> secondFactorConfirmed;
    QList<SimSymbol> symbols;
    QList<SimAccount> accounts;
    // Where symbol() last found each name in `symbols`: every quote looks its
    // symbol up, and a load run lists thousands. Checked on every use, since
    // callers change `symbols` directly.
    mutable QHash<QString, qsizetype> symbolPlaces;

    static std::optional<SimScenario> fromJson(const QByteArray &text, QString *error = nullptr);
    static std::optional<SimScenario> fromFile(const QString &path, QString *error = nullptr);
    // The scenario shipped with the simulator (demo accounts and a symbol of each class).
    static SimScenario demo();

    SimAccount *account(const QString &login);
    const SimAccount *account(const QString &login) const;
    const SimSymbol *symbol(const QString &name) const;
    void addAccount(const SimAccount &account);
    bool secondFactorPending(const SimAccount &account) const
    {
        return (account.enable2FA || hostRequires2FA) && !secondFactorConfirmed.contains(account.login);
    }
    void addSymbol(const SimSymbol &symbol);
    // Adds generated forex pairs ("FX0001/USD", ...) until the scenario lists
    // `count` symbols: a large dictionary for load and memory runs.
    void fillSymbols(int count);
};
