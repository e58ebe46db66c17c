#include "zendra_mds/business/symbol_dict.h"

void SymbolDict::_add(const SymbolPtr &symbol)
{
    if (!symbol) {
        return;
    }
    m_byName.insert(symbol->sym, symbol);
    m_byUtf8Name.insert_or_assign(symbol->sym.toStdString(), symbol);
    m_byFullName.insert(symbol->fullName(), symbol);
}

SymbolPtr SymbolDict::findSymByName(const QString &sym) const
{
    return m_byName.value(sym);
}

SymbolPtr SymbolDict::findSymByUtf8Name(std::string_view sym) const
{
    const auto found = m_byUtf8Name.find(sym);
    return found == m_byUtf8Name.end() ? SymbolPtr() : found->second;
}

SymbolPtr SymbolDict::findSymByFullName(const QString &fullName) const
{
    return m_byFullName.value(fullName);
}

SymbolPtr SymbolDict::findBySecTypeAndName(const QString &secType, const QString &sym) const
{
    if (SymbolPtr symbol = findSymByFullName(Symbol::makeFullName(secType, QString(), sym))) {
        return symbol;
    }
    return findSymByName(sym);
}

QList<SymbolPtr> SymbolDict::allSymbols() const
{
    return m_byName.values();
}

QList<SymbolPtr> SymbolDict::symbolsByFullName() const
{
    return m_byFullName.values();
}

void SymbolDict::clear()
{
    m_byName.clear();
    m_byFullName.clear();
    m_byUtf8Name.clear();
}
