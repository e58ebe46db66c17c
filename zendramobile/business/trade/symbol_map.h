#pragma once

#include "business/trade/symbol_model.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

// The map from symbol name to its one SymbolModel, empty at start. The
// session's is the market watch's trade manager's (TradeManager::symbols()),
// which start-up also sets in the session context (SessionContext::symbols)
// and on its order-request slot (OrderRequestSlot::symbols) for the order
// surfaces; every reader is handed it. The symbol lists fill it whenever they
// build their tabs (a model replaces any of the same name) and empty it when
// a new symbol dictionary arrives or the lists are cleared while nobody is
// signed in. Readers look a name up and treat a missing entry as a symbol
// without quotes:
//
//     if (const SymbolModelPtr model = symbols.value(name)) { ... model->bid() ... }
//
// changed() tells that entries were added, replaced or removed (never per
// quote, once per list inserted together).
//
// A quote finds its model through its dictionary record (modelOf), by the
// record's place in its dictionary, without hashing the name.
class SymbolMap : public QObject
{
    Q_OBJECT
public:
    SymbolModelPtr value(const QString &name) const { return m_models.value(name); }
    // The model of the record's name when it was made from this very record,
    // else the model of that name; nullptr for none.
    SymbolModel *modelOf(const SymbolPtr &record) const;
    bool contains(const QString &name) const { return m_models.contains(name); }
    qsizetype size() const { return m_models.size(); }
    bool isEmpty() const { return m_models.isEmpty(); }
    QStringList keys() const { return m_models.keys(); }

    void insert(const QString &name, SymbolModelPtr model);
    // Each model under its own name, as insert() does, with one changed()
    // for the whole list: a dictionary brings thousands at once.
    void insertAll(const QList<SymbolModelPtr> &models);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void remember(SymbolModel *model);
    void forget(const SymbolModel *model);
    void put(const QString &name, SymbolModelPtr model);

    QHash<QString, SymbolModelPtr> m_models;
    // The model of each dictionary place whose model was made from the
    // record at that place (the map holds it, so the pointer stays valid).
    std::vector<SymbolModel *> m_byPlace;
};

// The model of `name` in `symbols`; none without a map, as for an unknown name.
inline SymbolModelPtr symbolModelIn(const SymbolMap *symbols, const QString &name)
{
    return symbols ? symbols->value(name) : nullptr;
}
