/*
 * Tracks which categories want which symbols and works out what a change means for the shared
 * subscription. A name is to be subscribed when the first category takes it and unsubscribed when
 * the last one gives it up. The changing methods therefore compare what is held before and after
 * the edit, and the order of those checks matters. Nothing is sent from here; callers must act on
 * the answers.
 */
#include "zendra_mds/business/essential_symbol_dict.h"

#include <QSet>

// The pointer leads into m_symNamesMap and must not be used after a category is appended or the
// map is cleared. Null means the category was never filled.
QStringList *EssentialSymbolDict::namesOf(EssentialSymbolType category)
{
    for (auto &entry : m_symNamesMap) {
        if (entry.first == category) {
            return &entry.second;
        }
    }
    return nullptr;
}

QStringList EssentialSymbolDict::essentialSymList() const
{
    QStringList result;
    QSet<QString> seen;
    for (const auto &entry : m_symNamesMap) {
        for (const QString &name : entry.second) {
            if (!seen.contains(name)) {
                seen.insert(name);
                result.append(name);
            }
        }
    }
    return result;
}

bool EssentialSymbolDict::holds(const QString &name) const
{
    for (const auto &entry : m_symNamesMap) {
        if (entry.second.contains(name)) {
            return true;
        }
    }
    return false;
}

// Replaces the category's names, keeping the first of any duplicates, and reports no difference;
// setSymNames does that.
void EssentialSymbolDict::initSymNames(const QStringList &names, EssentialSymbolType category)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            unique.append(name);
        }
    }
    if (QStringList *existing = namesOf(category)) {
        *existing = unique;
    } else {
        m_symNamesMap.append({category, unique});
    }
}

// Suppose one category holds A and B, another holds B and C, and the first is set to C and D. D is
// to be subscribed, as C is already held, and A is to be unsubscribed, as B is still wanted by the
// other.
std::pair<QStringList, QStringList> EssentialSymbolDict::setSymNames(const QStringList &names,
                                                                     EssentialSymbolType category)
{
    const QStringList *stored = namesOf(category);
    const QStringList old = stored ? *stored : QStringList();
    const QSet<QString> newSet(names.cbegin(), names.cend());
    const QSet<QString> oldSet(old.cbegin(), old.cend());
    QStringList added;
    QSet<QString> addedSet;
    for (const QString &name : names) {
        if (!oldSet.contains(name) && !addedSet.contains(name)) {
            addedSet.insert(name);
            added.append(name);
        }
    }
    QStringList removed;
    for (const QString &name : old) {
        if (!newSet.contains(name)) {
            removed.append(name);
        }
    }

    QStringList toSubscribe;
    if (!added.isEmpty()) {
        // The union has to be taken before the names are replaced; afterwards it would contain
        // every added name and nothing would be subscribed.
        const QStringList beforeList = essentialSymList();
        const QSet<QString> before(beforeList.cbegin(), beforeList.cend());
        for (const QString &name : added) {
            if (!before.contains(name)) {
                toSubscribe.append(name);
            }
        }
    }
    initSymNames(names, category);
    QStringList toUnsubscribe;
    if (!removed.isEmpty()) {
        // Taken after the replacement, so a removed name appears here only if another category
        // still holds it.
        const QStringList afterList = essentialSymList();
        const QSet<QString> after(afterList.cbegin(), afterList.cend());
        for (const QString &name : removed) {
            if (!after.contains(name)) {
                toUnsubscribe.append(name);
            }
        }
    }
    return {toSubscribe, toUnsubscribe};
}

bool EssentialSymbolDict::addSymName(const QString &name, EssentialSymbolType category)
{
    // Asked before the name is added, since afterwards the answer would be true in every case.
    const bool held = holds(name);
    if (QStringList *names = namesOf(category)) {
        if (names->contains(name)) {
            return false;
        }
        names->append(name);
    } else {
        m_symNamesMap.append({category, QStringList{name}});
    }
    return !held;
}

bool EssentialSymbolDict::removeSymName(const QString &name, EssentialSymbolType category)
{
    // A category that does not hold the name has nothing to give up: answering
    // true there would unsubscribe a name another category still needs.
    QStringList *names = namesOf(category);
    if (!names || !names->removeOne(name)) {
        return false;
    }
    return !holds(name);
}

// Swaps one name for another within a category. The new name goes to the end of the list unless it
// is already there, and equal names change nothing.
std::pair<std::optional<QString>, std::optional<QString>>
EssentialSymbolDict::change(const QString &oldName, const QString &newName, EssentialSymbolType category)
{
    if (oldName == newName) {
        return {std::nullopt, std::nullopt};
    }
    std::optional<QString> toSubscribe;
    // Must run before newName is stored, or it would look held already.
    if (!holds(newName)) {
        toSubscribe = newName;
    }
    bool gaveUpOld = false;
    if (QStringList *names = namesOf(category)) {
        gaveUpOld = names->removeOne(oldName);
        if (!names->contains(newName)) {
            names->append(newName);
        }
    } else {
        m_symNamesMap.append({category, QStringList{newName}});
    }
    // Only a name this category held can be given up: unsubscribing one that
    // nobody held (the first chart symbol, or an old name never added) would
    // cancel a subscription the server never counted for it.
    std::optional<QString> toUnsubscribe;
    if (gaveUpOld && !holds(oldName)) {
        toUnsubscribe = oldName;
    }
    return {toSubscribe, toUnsubscribe};
}

void EssentialSymbolDict::clear()
{
    m_symNamesMap.clear();
}
