/*
 * Keeps the models by name and, beside that, an index by dictionary place for fast quote lookup.
 * put() updates both for single and bulk inserts; the index is only a shortcut, and a place that
 * does not fit falls back to the name.
 */
#include "business/trade/symbol_map.h"

#include <algorithm>

namespace {

// Dictionaries hold thousands of symbols; a place beyond this is found by name.
constexpr int kPlaces = 1 << 18;

int placeOf(const SymbolModel *model)
{
    if (!model || !model->symbol() || model->symbol()->sym != model->name()) {
        return -1;
    }
    const int place = model->symbol()->index;
    return place >= 0 && place < kPlaces ? place : -1;
}

} // namespace

SymbolModel *SymbolMap::modelOf(const SymbolPtr &record) const
{
    if (!record) {
        return nullptr;
    }
    const int place = record->index;
    if (place >= 0 && size_t(place) < m_byPlace.size()) {
        SymbolModel *model = m_byPlace[size_t(place)];
        // Another dictionary's record can carry the same place, so the record itself must match.
        if (model && model->symbol() == record) {
            return model;
        }
    }
    return m_models.value(record->sym).get();
}

void SymbolMap::insert(const QString &name, SymbolModelPtr model)
{
    put(name, std::move(model));
    Q_EMIT changed();
}

void SymbolMap::insertAll(const QList<SymbolModelPtr> &models)
{
    m_models.reserve(m_models.size() + models.size());
    bool any = false;
    for (const SymbolModelPtr &model : models) {
        if (model) {
            put(model->name(), model);
            any = true;
        }
    }
    if (any) {
        Q_EMIT changed();
    }
}

void SymbolMap::put(const QString &name, SymbolModelPtr model)
{
    const auto it = m_models.constFind(name);
    if (it != m_models.cend()) {
        // Must come before remember(), which may fill the same place, and before the insert, which
        // may release the old model.
        forget(it->get());
    }
    if (model && model->name() == name) {
        remember(model.get());
    }
    m_models.insert(name, std::move(model));
}

void SymbolMap::clear()
{
    // Goes first, so no raw pointer outlasts its model.
    m_byPlace.clear();
    if (m_models.isEmpty()) {
        return;
    }
    m_models.clear();
    Q_EMIT changed();
}

void SymbolMap::remember(SymbolModel *model)
{
    const int place = placeOf(model);
    if (place < 0) {
        return;
    }
    if (size_t(place) >= m_byPlace.size()) {
        // Doubling limits reallocations: place 4 in a vector of 4 grows it to 8, new places being
        // null.
        m_byPlace.resize(std::max(size_t(place) + 1, m_byPlace.size() * 2));
    }
    m_byPlace[size_t(place)] = model;
}

void SymbolMap::forget(const SymbolModel *model)
{
    const int place = placeOf(model);
    // The place may already belong to another model, which must stay.
    if (place >= 0 && size_t(place) < m_byPlace.size() && m_byPlace[size_t(place)] == model) {
        m_byPlace[size_t(place)] = nullptr;
    }
}
