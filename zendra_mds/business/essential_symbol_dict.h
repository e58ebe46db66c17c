#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Why each symbol needs level-1 quotes: per category an insertion-ordered set
// of symbol names. The subscription is the union of all categories.
class EssentialSymbolDict
{
public:
    // The union: categories in map order, names in set order, each name once.
    QStringList essentialSymList() const;

    void initSymNames(const QStringList &names, EssentialSymbolType category);
    // Replaces the category's names; answers (to subscribe, to unsubscribe).
    std::pair<QStringList, QStringList> setSymNames(const QStringList &names, EssentialSymbolType category);
    // True when the name must be subscribed now.
    bool addSymName(const QString &name, EssentialSymbolType category);
    // True when the name must be unsubscribed now.
    bool removeSymName(const QString &name, EssentialSymbolType category);
    // (to subscribe, to unsubscribe), either possibly none.
    std::pair<std::optional<QString>, std::optional<QString>>
    change(const QString &oldName, const QString &newName, EssentialSymbolType category);
    void clear();

    bool holds(const QString &name) const;

private:
    QStringList *namesOf(EssentialSymbolType category);

    // Categories in the order they were first filled; each holds its names
    // once, in insertion order. There are only a handful of categories.
    QList<std::pair<EssentialSymbolType, QStringList>> m_symNamesMap;
};
