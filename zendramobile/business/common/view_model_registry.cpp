#include "business/common/view_model_registry.h"

#include <algorithm>
#include <utility>

ViewModelRegistry::~ViewModelRegistry()
{
    clear();
}

void ViewModelRegistry::clear()
{
    // Entries may own objects whose destructors look the registry up again.
    std::vector<Entry> dropped = std::move(m_entries);
    m_entries.clear();
    dropped.clear();
}

bool ViewModelRegistry::removeInstance(const QString &tag, const QObject *object)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.tag == tag && entry.object.get() == object;
    });
    if (it == m_entries.end()) {
        return false;
    }
    // The instance may die with its last share here; keep it until the entry is gone.
    const std::shared_ptr<QObject> keep = it->object;
    m_entries.erase(it);
    return true;
}

void ViewModelRegistry::putEntry(std::type_index type, const QString &tag, std::shared_ptr<QObject> object)
{
    for (Entry &entry : m_entries) {
        if (entry.type == type && entry.tag == tag) {
            const std::shared_ptr<QObject> replaced = std::exchange(entry.object, std::move(object));
            return;
        }
    }
    m_entries.push_back({type, tag, std::move(object)});
}

std::shared_ptr<QObject> ViewModelRegistry::findExact(std::type_index type, const QString &tag) const
{
    for (const Entry &entry : m_entries) {
        if (entry.type == type && entry.tag == tag) {
            return entry.object;
        }
    }
    return nullptr;
}
