// The settings' market-watch choice over a recorded market watch: the groups
// built from the used and hidden tabs, search, change detection, restore, and
// what apply writes (tabs, stored entries, upload).
#include "business/settings/market_view_model.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/market_watch_port.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct AppliedGroup
{
    QString tabKey;
    QStringList selected;
    QStringList unselected;
};

} // namespace

class TestMarketViewModel : public QObject
{
    Q_OBJECT

    // The market watch as the settings see it, filled in by each test.
    MarketWatchPort m_port;
    // The session's shared managers what the test makes reads.
    GlobalDataManager m_global;

    QList<MarketWatchTabView> m_used;
    QList<MarketWatchTabView> m_hidden;
    QList<AppliedGroup> m_applied;
    QList<QStringList> m_stored;
    int m_uploads = 0;

    static QStringList names(const SettingsSymbolListModel &group)
    {
        QStringList list;
        for (const SettingsSymbolModel &s : group.symbols) {
            list << s.symbol + (s.selected ? u"+"_s : u"-"_s);
        }
        return list;
    }

    static SettingsSymbolModel *find(MarketViewModel &model, const QString &name)
    {
        for (SettingsSymbolListModel &group : model.allSymbolList()) {
            for (SettingsSymbolModel &s : group.symbols) {
                if (s.symbol == name) {
                    return &s;
                }
            }
        }
        return nullptr;
    }

    // An own-server market watch: FX and Metals shown in part, CFD all hidden.
    void ownServerTabs()
    {
        m_used = {{u"FX"_s, u"3FX"_s, {u"GBP/USD"_s, u"EUR/USD"_s}},
                  {u"Metals"_s, u"3Metals"_s, {u"XAUUSD"_s}},
                  {u"CFD"_s, u"7"_s, {}}};
        m_hidden = {{u"FX"_s, u"3FX"_s, {u"AUD/USD"_s, u"EUR/USD"_s}},
                    {u"Metals"_s, u"3Metals"_s, {u"XAGUSD"_s}},
                    {u"CFD"_s, u"7"_s, {u"US30"_s}}};
    }

private Q_SLOTS:
    void init()
    {
        m_port = MarketWatchPort();
        m_used.clear();
        m_hidden.clear();
        m_applied.clear();
        m_stored.clear();
        m_uploads = 0;
        MarketWatchPort &port = m_port;
        port.usedTabs = [this] {
            return m_used;
        };
        port.hiddenTabs = [this] {
            return m_hidden;
        };
        port.applyGroup = [this](const QString &key, const QStringList &selected,
                                 const QStringList &unselected) {
            m_applied.append({key, selected, unselected});
        };
        port.updateSymbolArr = [this](const QStringList &entries) {
            m_stored << entries;
        };
        port.uploadData = [this] {
            ++m_uploads;
        };
    }

    void cleanup() { m_port = MarketWatchPort(); }

    void groupsFollowTheTabs()
    {
        ownServerTabs();
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        const QList<SettingsSymbolListModel> &groups = model.allSymbolList();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].title, u"FX"_s);
        QCOMPARE(groups[0].tabKey, u"3FX"_s);
        // Shown first in the market watch's order, then the hidden ones, no name twice.
        QCOMPARE(names(groups[0]), QStringList({u"GBP/USD+"_s, u"EUR/USD+"_s, u"AUD/USD-"_s}));
        QCOMPARE(names(groups[1]), QStringList({u"XAUUSD+"_s, u"XAGUSD-"_s}));
        QCOMPARE(names(groups[2]), QStringList({u"US30-"_s}));
        QVERIFY(!groups[2].selectAll());
        QVERIFY(!model.selectAll());
        QVERIFY(!model.marketChange());
    }

    // Leading empty groups go; a later empty one stays and counts as all selected.
    void emptyGroups()
    {
        m_used = {
            {u"FX"_s, u"3FX"_s, {}}, {u"Metals"_s, u"3Metals"_s, {u"XAUUSD"_s}}, {u"CFD"_s, u"7"_s, {}}};
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        QCOMPARE(model.allSymbolList().size(), 2);
        QCOMPARE(model.allSymbolList()[0].title, u"Metals"_s);
        QVERIFY(model.allSymbolList()[1].selectAll());

        const MarketWatchPort noMarketWatch;
        MarketViewModel none(m_global, noMarketWatch, nullptr);
        none.onInit();
        QVERIFY(none.allSymbolList().isEmpty());
        QVERIFY(none.selectAll());
        QVERIFY(!none.marketChange());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("passing");
        QTest::addRow("blank") << u"  "_s << QStringList{u"EUR/USD"_s, u"GBP/USD"_s, u"US 30"_s};
        QTest::addRow("upper case") << u"USD"_s << QStringList{u"EUR/USD"_s, u"GBP/USD"_s};
        QTest::addRow("lower case") << u"eur"_s << QStringList{u"EUR/USD"_s};
        QTest::addRow("leading space") << u" 30"_s << QStringList{u"US 30"_s};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, passing);
        m_used = {{u"FX"_s, u"3FX"_s, {u"EUR/USD"_s, u"GBP/USD"_s}}, {u"CFD"_s, u"7"_s, {u"US 30"_s}}};
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        QSignalSpy changed(&model, &MarketViewModel::changed);
        model.searchAction(text);
        QCOMPARE(changed.size(), 1);
        QStringList shown;
        for (const SettingsSymbolListModel &group : model.allSymbolList()) {
            for (const SettingsSymbolModel &s : group.symbols) {
                if (model.searchResult(s)) {
                    shown << s.symbol;
                }
            }
        }
        QCOMPARE(shown, passing);
    }

    // Off and on again is no change; restore goes back to the opening choice.
    void changeAndRestore()
    {
        ownServerTabs();
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        find(model, u"EUR/USD"_s)->selected = false;
        QVERIFY(model.marketChange());
        find(model, u"EUR/USD"_s)->selected = true;
        QVERIFY(!model.marketChange());

        model.setSelectAll(true);
        QVERIFY(model.selectAll());
        QVERIFY(model.marketChange());
        model.updateSymbolData({});
        model.restoreAction();
        QVERIFY(!model.marketChange());
        QVERIFY(!find(model, u"AUD/USD"_s)->selected);
        QVERIFY(find(model, u"GBP/USD"_s)->selected);
    }

    // Apply: every group's choice reaches its tabs, the stored list becomes
    // exactly the selected names under their keys, then the upload and the callback.
    void applyWritesTheChoice()
    {
        ownServerTabs();
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        find(model, u"AUD/USD"_s)->selected = true;
        find(model, u"GBP/USD"_s)->selected = false;
        model.allSymbolList()[1].setSelectAll(false);
        QStringList order;
        int callbacks = 0;
        model.updateSymbolData([&] {
            ++callbacks;
            // The stored list and its upload come first.
            QCOMPARE(m_stored.size(), 1);
            QCOMPARE(m_uploads, 1);
        });
        QCOMPARE(callbacks, 1);
        QCOMPARE(m_stored.value(0), QStringList({u"EUR/USD_3FX"_s, u"AUD/USD_3FX"_s}));
        QCOMPARE(m_applied.size(), 3);
        QCOMPARE(m_applied[0].tabKey, u"3FX"_s);
        QCOMPARE(m_applied[0].selected, QStringList({u"EUR/USD"_s, u"AUD/USD"_s}));
        QCOMPARE(m_applied[0].unselected, QStringList({u"GBP/USD"_s}));
        QCOMPARE(m_applied[1].tabKey, u"3Metals"_s);
        QVERIFY(m_applied[1].selected.isEmpty());
        QCOMPARE(m_applied[1].unselected, QStringList({u"XAUUSD"_s, u"XAGUSD"_s}));
    }

    // MT tabs: titles as the server names them, keys by position; a tab
    // without a title is the group "unkonwn".
    void mtTabsAndUnknownTitle()
    {
        m_used = {{u"Forex\\Majors"_s, u"1"_s, {u"EURUSD"_s}}, {u"unkonwn"_s, u"unkonwn"_s, {u"ODD"_s}}};
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        model.updateSymbolData({});
        QCOMPARE(m_stored.value(0), QStringList({u"EURUSD_1"_s, u"ODD_unkonwn"_s}));
    }

    // Nothing offered: apply stores nothing, uploads nothing, but still ends.
    void applyWithoutGroupsChangesNothing()
    {
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        int callbacks = 0;
        model.updateSymbolData([&] { ++callbacks; });
        QCOMPARE(callbacks, 1);
        QVERIFY(m_stored.isEmpty());
        QVERIFY(m_applied.isEmpty());
        QCOMPARE(m_uploads, 0);
    }

    void clearForgetsEverything()
    {
        ownServerTabs();
        MarketViewModel model(m_global, m_port, nullptr);
        model.onInit();
        model.searchAction(u"x"_s);
        model.clear();
        QVERIFY(!model.hasGroups());
        QVERIFY(!model.searchText());
        QVERIFY(!model.marketChange());
    }
};

QTEST_MAIN(TestMarketViewModel)
#include "tst_market_view_model.moc"
