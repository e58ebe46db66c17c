#include "business/common/view_model_registry.h"

#include <algorithm>
#include <utility>

namespace {

std::unique_ptr<ViewModelRegistry> &holder()
{
    static std::unique_ptr<ViewModelRegistry> registry;
    return registry;
}

} // namespace

ViewModelRegistry &ViewModelRegistry::instance()
{
    if (!holder()) {
        holder().reset(new ViewModelRegistry);
    }
    return *holder();
}

void ViewModelRegistry::resetForTest()
{
    // Entries may own objects whose destructors look the registry up again.
    if (holder()) {
        std::vector<Entry> dropped = std::move(holder()->m_entries);
        holder()->m_entries.clear();
        dropped.clear();
    }
    holder().reset();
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
