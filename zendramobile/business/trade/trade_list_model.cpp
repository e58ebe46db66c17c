/*
 * Turns a tab's id into its title, sort index and JSON key. Own-server tabs read a constant table,
 * while MT tabs read tables shared by the whole process, so a rebuild also changes what existing
 * MT tabs answer. The MT tables need a fixed order of calls: clear(), addSecTypeStr() for each
 * group, then configData(), and only then secTypeBy() or the tab getters. Sorting relies on
 * index() alone, so ids and keys stay put when the order changes.
 */
#include "business/trade/trade_list_model.h"

#include "app/global/app_configs.h"
#include "core/utils/number_format.h"

#include <QList>

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct OwnTab
{
    // Must equal the row's position in kOwnTabs, because ownTab() uses the id as an array index.
    int id;
    const char *title;
    int sortIndex;
    const char *key;
};

// Id -> title, title -> sort index, title -> key. Forex and Metals keep the
// keys "3FX" and "3Metals": the back office's symbol lists use them.
constexpr std::array<OwnTab, 13> kOwnTabs{{
    {0, "Favorites", 0, "0"},
    {1, "Stocks", 4, "1"},
    {2, "OPTIONS", 5, "2"},
    {3, "Forex", 1, "3FX"},
    {4, "FUTURES", 6, "4"},
    {5, "Metals", 2, "3Metals"},
    {6, "NDF", 7, "6"},
    {7, "CFD", 3, "7"},
    {8, "PHYSICALFX", 8, "8"},
    {9, "FXSWAP", 10, "9"},
    {10, "FXFORWARD", 11, "10"},
    {11, "BOND", 12, "11"},
    {12, "Crypto", 9, "12"},
}};

const OwnTab *ownTab(int id)
{
    return id >= 0 && id < int(kOwnTabs.size()) ? &kOwnTabs[id] : nullptr;
}

// The tables shared by every MT tab.
struct MtTables
{
    QStringList secTypeList;
    QHash<int, QString> assetsType;
    // Insertion order matters for the Forex swap, so the sort indexes keep it.
    QList<std::pair<QString, int>> sortType;
    QHash<QString, QString> defaultType;

    // The pointer goes into sortType, so an append may invalidate it; configData() appends only
    // when the lookup found nothing.
    int *sortIndexOf(const QString &title)
    {
        for (auto &[name, index] : sortType) {
            if (name == title) {
                return &index;
            }
        }
        return nullptr;
    }
};

MtTables &mt()
{
    static MtTables tables;
    return tables;
}

} // namespace

SymbolModelPtr TradeListModelAbstract::symbolNamed(const QString &name) const
{
    for (const SymbolModelPtr &model : symbols) {
        if (model->sym() == name) {
            return model;
        }
    }
    return nullptr;
}

// ---- own server -----------------------------------------------------------------------

QString TradeListModel::title() const
{
    const OwnTab *tab = ownTab(secType);
    return tab ? QString::fromLatin1(tab->title) : kUnknown;
}

// An id outside the table, such as the initial -1, gives 99 and so sorts behind the highest table
// index, 12.
int TradeListModel::index() const
{
    const OwnTab *tab = ownTab(secType);
    return tab ? tab->sortIndex : kUnknownIndex;
}

QString TradeListModel::sortKey() const
{
    const OwnTab *tab = ownTab(secType);
    return tab ? QString::fromLatin1(tab->key) : kUnknown;
}

QString TradeListModel::titleForWeb() const
{
    QString text = title();
    return text.replace(QStringLiteral("Forex"), QStringLiteral("FX"));
}

// ---- MT servers ------------------------------------------------------------------------

QString TradeListModelMT::title() const
{
    return mt().assetsType.value(secType, kUnknown);
}

// Goes from id to title to sort index, so an id without a title also ends at 99.
int TradeListModelMT::index() const
{
    const int *index = mt().sortIndexOf(title());
    return index ? *index : kUnknownIndex;
}

QString TradeListModelMT::sortKey() const
{
    return mt().defaultType.value(title(), kUnknown);
}

void TradeListModelMT::clear()
{
    mt() = {};
}

void TradeListModelMT::addSecTypeStr(const QString &group)
{
    if (!mt().secTypeList.contains(group)) {
        mt().secTypeList.append(group);
    }
}

void TradeListModelMT::configData()
{
    MtTables &tables = mt();
    // Prepended after the groups are collected, so that "Favorites" gets number 0, the id of the
    // favourites tab. A second run without clear() would prepend it again.
    tables.secTypeList.prepend(QStringLiteral("Favorites"));
    for (int i = 0; i < tables.secTypeList.size(); ++i) {
        const QString &group = tables.secTypeList.at(i);
        tables.assetsType.insert(i, group);
        if (int *index = tables.sortIndexOf(group)) {
            *index = i;
        } else {
            tables.sortType.append({group, i});
        }
        tables.defaultType.insert(group, NumberFormat::integer(i));
    }
    // Only sort indexes are swapped. With the groups Metals, Crypto, Forex numbered 1, 2, 3, Forex
    // moves to 1 and Metals to 3, yet Metals keeps id 1 and key "1".
    int *forex = tables.sortIndexOf(QStringLiteral("Forex"));
    if (!forex) {
        return;
    }
    const int previous = *forex;
    // Found before Forex is set to 1, or the search could match Forex itself. If Forex already has
    // 1, both writes store 1 and nothing changes.
    int *displaced = nullptr;
    for (auto &[name, index] : tables.sortType) {
        if (index == 1) {
            displaced = &index;
            break;
        }
    }
    *forex = 1;
    if (displaced) {
        *displaced = previous;
    }
}

int TradeListModelMT::secTypeBy(const QString &group)
{
    const auto it = mt().defaultType.constFind(group);
    if (it == mt().defaultType.cend()) {
        return 100;
    }
    // The key is the tab id written as decimal text, so parsing it gives the id back.
    return int(NumberFormat::parseInteger(*it).value_or(100));
}

const QStringList &TradeListModelMT::secTypeList()
{
    return mt().secTypeList;
}

// ---- tabs ------------------------------------------------------------------------------

TradeListModelPtr TradeListViewModelTabs::createTradeListModel(const AppConfigs &configs)
{
    // Splits at the same version as configMT(), which fills the MT tables only above 0.
    if (configs.serverVersion < 1) {
        return std::make_shared<TradeListModel>();
    }
    return std::make_shared<TradeListModelMT>();
}

void TradeListViewModelTabs::sortTabs(QList<TradeListModelPtr> &tabs)
{
    std::stable_sort(tabs.begin(), tabs.end(), [](const TradeListModelPtr &a, const TradeListModelPtr &b) {
        return a->index() < b->index();
    });
}
