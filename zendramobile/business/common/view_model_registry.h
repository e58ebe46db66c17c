#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

// A lookup of shared view models by type and an optional text tag, held by
// the object that owns their scope (the session's GlobalDataManager keeps the
// book pages' models in one). It shares ownership with whoever put the
// instance; removing the entry drops only the registry's share.
//
//     registry.put(manager, MessagePageDataManager::tag);
//     auto manager = registry.find<MessagePageDataManager>(MessagePageDataManager::tag);
//     registry.removeInstance(MessagePageDataManager::tag, manager.get());
//
// A find asks first for the exact type under the tag, then for any instance
// under the tag that is of the asked type, so a subsystem that registers its
// concrete class is also found through a base class or interface.
class ViewModelRegistry
{
public:
    ViewModelRegistry() = default;
    ViewModelRegistry(const ViewModelRegistry &) = delete;
    ViewModelRegistry &operator=(const ViewModelRegistry &) = delete;
    // Entries may own objects whose destructors look the registry up again:
    // they go after the registry has let go of them.
    ~ViewModelRegistry();

    // Registers the instance under its type and tag, replacing an entry of the
    // same type and tag. Answers the instance.
    template<class T>
    std::shared_ptr<T> put(std::shared_ptr<T> object, const QString &tag = {})
    {
        static_assert(std::is_base_of_v<QObject, T>, "view models are QObjects");
        putEntry(std::type_index(typeid(T)), tag, object);
        return object;
    }

    // The instance of type T under the tag, or nullptr.
    template<class T>
    std::shared_ptr<T> find(const QString &tag = {}) const
    {
        static_assert(std::is_base_of_v<QObject, T>, "view models are QObjects");
        if (auto exact = findExact(std::type_index(typeid(T)), tag)) {
            return std::static_pointer_cast<T>(exact);
        }
        for (const Entry &entry : m_entries) {
            if (entry.tag == tag) {
                if (auto cast = std::dynamic_pointer_cast<T>(entry.object)) {
                    return cast;
                }
            }
        }
        return nullptr;
    }

    // The instance of type T under the tag; when there is none, puts the one
    // make() answers under the tag and hands it to started(), so that a page
    // manager shared by several views is made and started once.
    template<class T, class Make, class Started>
    std::shared_ptr<T> findOrPut(const QString &tag, Make &&make, Started &&started)
    {
        if (auto found = find<T>(tag)) {
            return found;
        }
        std::shared_ptr<T> made = put<T>(std::forward<Make>(make)(), tag);
        std::forward<Started>(started)(made);
        return made;
    }

    template<class T>
    bool isRegistered(const QString &tag = {}) const
    {
        return find<T>(tag) != nullptr;
    }

    // Drops the entry that find<T>(tag) answers; false when there is none.
    template<class T>
    bool remove(const QString &tag = {})
    {
        const std::shared_ptr<T> found = find<T>(tag);
        return found && removeInstance(tag, found.get());
    }

    // Drops the entry under the tag only when it holds this very instance, so
    // an owner that goes away never removes a successor registered meanwhile.
    bool removeInstance(const QString &tag, const QObject *object);

    int size() const { return int(m_entries.size()); }
    // Drops every entry.
    void clear();

private:
    struct Entry
    {
        std::type_index type;
        QString tag;
        std::shared_ptr<QObject> object;
    };

    void putEntry(std::type_index type, const QString &tag, std::shared_ptr<QObject> object);
    std::shared_ptr<QObject> findExact(std::type_index type, const QString &tag) const;

    std::vector<Entry> m_entries;
};
