#pragma once

#include <QString>
#include <QStringList>

class Session;
class SpUtils;
struct MainChartHooks;

// The symbol tabs of the main chart: symbol names in tab order, stored under
// "CHART_PANEL_SYMBOLS" + the signed-in host after every change of the list.
// The selected tab is not kept here but in UserInfo (chartIndexInSymbols),
// -1 when no tab is selected; adding and deleting a tab store it, selecting
// or changing a tab sets it in memory only. A symbol may have several tabs.
class ChartPanelSymbols
{
public:
    // The hooks tell the chart's interests and the default symbol; the
    // signed-in state holds the host and the selected tab, the preferences
    // store the list. All outlive the tabs.
    ChartPanelSymbols(const MainChartHooks &hooks, Session &session, SpUtils &preferences)
        : m_hooks(&hooks)
        , m_session(&session)
        , m_preferences(&preferences)
    {}

    QStringList symbols;

    // The list `preferences` stores for the signed-in host of `session` (empty when none is stored).
    static QStringList load(const Session &session, const SpUtils &preferences);
    // The tab to select for a list (main window start, market-watch check):
    // -1 for no tab, the stored index when it lies within the list, else the
    // position of "EUR/USD", else 0.
    static int selectedIndexFor(const QStringList &symbols, int storedIndex);

    // The symbol of the selected tab; "" when the index lies outside the list.
    QString getSymbol() const;
    bool curSymbol(int index) const;
    int count() const { return int(symbols.size()); }

    // Appends a tab, stores the list, selects it (stored) and adds the chart's
    // interest in the symbol.
    void onAdd(const QString &name);
    // Replaces a tab's symbol, stores the list, selects it (in memory) and moves
    // the chart's interest; nothing for an index outside the list.
    void onChange(int index, const QString &name);
    // Removes a tab, stores the list and the moved selection, and drops the
    // chart's interest in its symbol; nothing for an index outside the list.
    void onDelete(int index);
    // Replaces every tab and stores the list; interests are left alone.
    void onSetSymbols(const QStringList &names);

    // The symbol for the first tab when there is none (from the market watch);
    // "" while the market watch has no symbol.
    QString defaultSymbolName() const;

private:
    void store() const;

    const MainChartHooks *m_hooks;
    Session *m_session;
    SpUtils *m_preferences;
};
