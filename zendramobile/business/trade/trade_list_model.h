#pragma once

#include "business/trade/symbol_model.h"
#include "business/trade/trade_symbol_interface.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class AppConfigs;

// One market-watch tab: an asset class (or an MT symbol group) with its
// symbols in display order, or the favourites tab (id 0). The title, the
// place in the tab order and the key under which the symbol-list JSON keeps
// the tab's symbols follow from the id through fixed tables (own server) or
// from the groups of the last symbol dictionary (MT servers).
//
// updated() is the tab's notification: its symbols were replaced or reordered.
class TradeListModelAbstract : public QObject, public TradeSymbolInterface
{
    Q_OBJECT
public:
    static constexpr int kUnknownIndex = 99;
    static inline const QString kUnknown = QStringLiteral("unkonwn");

    bool isTab() const override { return true; }

    bool isExpanded = true;
    QList<SymbolModelPtr> symbols;
    // 0 favourites; else the security-type index (own server) or the MT group id.
    int secType = -1;

    // "unkonwn" for an id without a title.
    virtual QString title() const = 0;
    // Sort index of the title; 99 when it has none.
    virtual int index() const = 0;
    // Key of the title in the symbol-list JSON; "unkonwn" when it has none.
    virtual QString sortKey() const = 0;
    virtual QString titleForWeb() const { return title(); }

    // The first symbol of that name, or nullptr.
    SymbolModelPtr symbolNamed(const QString &name) const;
    void update() { Q_EMIT updated(); }

Q_SIGNALS:
    void updated();
};

using TradeListModelPtr = std::shared_ptr<TradeListModelAbstract>;

// A tab of the own trading server: ids are security-type indexes.
class TradeListModel final : public TradeListModelAbstract
{
    Q_OBJECT
public:
    QString title() const override;
    int index() const override;
    QString sortKey() const override;
    // The title with "Forex" written "FX".
    QString titleForWeb() const override;
};

// A tab of an MT server: ids and titles are the symbol groups of the last
// dictionary, in order of first appearance after "Favorites"; the tables are
// shared by every MT tab and rebuilt with each dictionary.
class TradeListModelMT final : public TradeListModelAbstract
{
    Q_OBJECT
public:
    QString title() const override;
    int index() const override;
    QString sortKey() const override;

    static void clear();
    static void addSecTypeStr(const QString &group);
    // Puts "Favorites" in front, numbers the groups and sorts Forex right
    // after the favourites (the group it displaced takes Forex's place).
    static void configData();
    // The tab id of a group; 100 for a group the tables do not know.
    static int secTypeBy(const QString &group);

    static const QStringList &secTypeList();
};

// Makes the tabs of the server kind in use (AppConfigs::serverVersion).
namespace TradeListViewModelTabs {
// A new tab: TradeListModel on the own server, TradeListModelMT on MT (as the
// configuration says); id -1, expanded, empty.
TradeListModelPtr createTradeListModel(const AppConfigs &configs);
// Tabs in ascending sort index, stable.
void sortTabs(QList<TradeListModelPtr> &tabs);
} // namespace TradeListViewModelTabs
