/*
 * Keeps an ordered list of tab symbols in step with the stored preferences, the selected index in
 * the session and the chart interests behind the hooks. Adding, changing and deleting a tab follow
 * one order: list, store, selection, then hook, so a hook that reads the tabs back sees the
 * finished change. The hooks are optional and are tested at each call.
 */
#include "business/shell/data/chart_panel_symbols.h"

#include "business/shell/data/main_chart_hooks.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"

namespace {

QString storageKey(const Session &session)
{
    return PreferenceKeys::chartPanelSymbols(session.userInfo().hostUrl);
}

int &selectedIndex(Session &session)
{
    return session.userInfo().chartIndexInSymbols;
}

} // namespace

QStringList ChartPanelSymbols::load(const Session &session, const SpUtils &preferences)
{
    return preferences.getListString(storageKey(session)).value_or(QStringList());
}

int ChartPanelSymbols::selectedIndexFor(const QStringList &symbols, int storedIndex)
{
    if (symbols.isEmpty()) {
        return -1;
    }
    if (storedIndex >= 0 && storedIndex < symbols.size()) {
        return storedIndex;
    }
    // indexOf() gives -1 for an absent name and qMax lifts it to 0: for "GBP/USD", "USD/JPY" and a
    // stored index of 5 the answer is 0.
    return int(qMax(qsizetype(0), symbols.indexOf(QStringLiteral("EUR/USD"))));
}

QString ChartPanelSymbols::getSymbol() const
{
    const int index = selectedIndex(*m_session);
    return index >= 0 && index < count() ? symbols.at(index) : QString();
}

bool ChartPanelSymbols::curSymbol(int index) const
{
    return index == selectedIndex(*m_session);
}

void ChartPanelSymbols::onAdd(const QString &name)
{
    symbols.append(name);
    store();
    m_session->setChartIndexInSymbols(count() - 1);
    if (const auto &add = m_hooks->addChartInterest) {
        add(name);
    }
}

void ChartPanelSymbols::onChange(int index, const QString &name)
{
    if (index < 0 || index >= count()) {
        return;
    }
    // Takes the old name out while the new one goes in, because the hook needs both.
    const QString previous = std::exchange(symbols[index], name);
    store();
    selectedIndex(*m_session) = index;
    if (const auto &change = m_hooks->changeChartInterest) {
        change(previous, name);
    }
}

void ChartPanelSymbols::onDelete(int index)
{
    if (index < 0 || index >= count()) {
        return;
    }
    const QString removed = symbols.takeAt(index);
    store();
    int selected = selectedIndex(*m_session);
    // Removing a tab at or before the selected one moves the selection left: with tab 2 selected,
    // deleting tab 0 gives 1. Deleting the selected tab 0 gives -1, which is raised to 0 while
    // tabs remain and stays -1 when the list is empty.
    if (selected >= index) {
        --selected;
        if (selected < 0 && count() > 0) {
            selected = 0;
        }
    }
    m_session->setChartIndexInSymbols(selected);
    if (const auto &remove = m_hooks->removeChartInterest) {
        remove(removed);
    }
}

void ChartPanelSymbols::onSetSymbols(const QStringList &names)
{
    symbols = names;
    store();
}

QString ChartPanelSymbols::defaultSymbolName() const
{
    const auto &name = m_hooks->defaultSymbolName;
    return name ? name() : QString();
}

void ChartPanelSymbols::store() const
{
    m_preferences->setListString(storageKey(*m_session), symbols);
}
