#pragma once

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <ctime>
#include <memory>

// Shared by the trading-server record tests: fixture files, symbol lists
// loaded the way the symbol-list handlers load them, and the test zone.
namespace MdsFixtures {

inline QByteArray read(const char *name)
{
    QFile file(QStringLiteral(ZENDRA_MDS_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", name);
    }
    return file.readAll();
}

// Local times are checked in a zone away from UTC so a mix-up shows.
inline void useTestTimeZone()
{
    qputenv("TZ", "Asia/Tokyo");
    tzset();
}

inline QList<SymbolPtr> loadNativeSymbols(const JsonObject &reply, SymbolDict &dict)
{
    QList<SymbolPtr> list;
    const JsonArray entries = reply.array("CfgSymAry");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto symbol = std::make_shared<Symbol>(int(i), entries.objectAt(i, "CfgSymAry"));
        dict.add(symbol);
        list.append(symbol);
    }
    return list;
}

inline QList<SymbolPtr> loadMtSymbols(const JsonObject &reply, SymbolDict &dict, int serverVersion)
{
    QList<SymbolPtr> list;
    const JsonArray entries = reply.array("ConSymbolAry");
    const JsonObject quotes = reply.object("SymbolsQuote");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto symbol = std::make_shared<Symbol>(
            Symbol::fromMT(int(i), entries.objectAt(i, "ConSymbolAry"), quotes, serverVersion));
        dict.add(symbol);
        list.append(symbol);
    }
    return list;
}

} // namespace MdsFixtures
