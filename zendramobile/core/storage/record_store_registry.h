#pragma once

#include "core/storage/record_adapter.h"

#include <QHash>

#include <map>
#include <memory>
#include <typeindex>

// The registered record adapters, found by type id (reading) and by record
// type (writing).
class RecordStoreRegistry
{
public:
    // Refuses a second adapter for a type id or a record type already taken.
    bool add(std::shared_ptr<const RecordAdapterBase> adapter)
    {
        if (!adapter || adapter->typeId() < 0 || m_byId.contains(adapter->typeId()) ||
            m_byType.contains(std::type_index(adapter->recordType()))) {
            return false;
        }
        m_byId.insert(adapter->typeId(), adapter);
        m_byType.emplace(std::type_index(adapter->recordType()), adapter);
        return true;
    }

    const RecordAdapterBase *byId(int typeId) const
    {
        const auto it = m_byId.constFind(typeId);
        return it == m_byId.cend() ? nullptr : it->get();
    }

    const RecordAdapterBase *byType(const std::type_info &type) const
    {
        const auto it = m_byType.find(std::type_index(type));
        return it == m_byType.end() ? nullptr : it->second.get();
    }

private:
    QHash<int, std::shared_ptr<const RecordAdapterBase>> m_byId;
    std::map<std::type_index, std::shared_ptr<const RecordAdapterBase>> m_byType;
};
