#pragma once

#include "zendra_mds/business/symbol.h"
#include "zendra_mds/util/ordered_map.h"

#include <QList>
#include <QString>

// The symbols of one trading-server session, by name and by full name, both
// in the order the server listed them. A later symbol with an equal key
// replaces the earlier one in its place. Lookups of unknown names answer
// nullptr. Cleared only with the client object; a new symbol list adds to it.
class SymbolDict
{
public:
    void _add(const SymbolPtr &symbol);

    SymbolPtr findSymByName(const QString &sym) const;
    SymbolPtr findSymByFullName(const QString &fullName) const;
    // Native records name their symbol by "secType" text and sym: the full
    // name first, then the plain name.
    SymbolPtr findBySecTypeAndName(const QString &secType, const QString &sym) const;

    // A new list of the symbols by name, in insertion order.
    QList<SymbolPtr> allSymbols() const;
    QList<SymbolPtr> symbolsByFullName() const;
    qsizetype size() const { return m_byName.size(); }
    bool isEmpty() const { return m_byName.isEmpty(); }

    void clear();

private:
    OrderedMap<QString, SymbolPtr> m_byName;
    OrderedMap<QString, SymbolPtr> m_byFullName;
};
