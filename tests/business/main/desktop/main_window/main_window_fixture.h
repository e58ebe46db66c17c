#pragma once

// Fakes shared by the main window's tests: the chart and the symbol model of
// the later subsystems as the main chart's model drives them, recording what
// they are asked.

#include "business/shell/data/chart_data_model_api.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/shell/data/symbol_model_api.h"
#include "support/fake_symbol_model.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace MainWindowTest {

// Every chart the hooks make writes into this log.
struct ChartLog
{
    QStringList querySources;
    QStringList querySymbols;
};

class FakeChart final : public ChartDataModelApi
{
public:
    explicit FakeChart(std::shared_ptr<ChartLog> log)
        : m_log(std::move(log))
    {}

    void setBigChart(bool) override {}
    void setHideSettingsButton(bool) override {}
    void queryChartCommand(const QString &symbol, const QString &source, bool, int, int, ChartType) override
    {
        m_log->querySymbols << symbol;
        m_log->querySources << source;
    }
    int days() const override { return 3; }
    int groupSize() const override { return 1; }
    ChartType chartType() const override { return ChartType::minute; }
    int timeZone() const override { return 0; }
    std::optional<qint64> loadMoreRequestId() const override { return std::nullopt; }
    bool updateByChartHis(const ChartData &chunk) override { return !chunk.isEndOfReqMark(); }
    void updateChartBarData(const MarketData &) override {}
    void addAskPriceLine(double) override {}
    void removeAskPriceLine() override {}
    void addAllOrderLines(const QList<Order> &) override {}
    void removeAllOrderLines() override {}
    void addAllTicketLines(const QList<Ticket> &) override {}
    void removeAllTicketLines() override {}
    void updateChartTheme(const QString &) override {}
    void updateChartLanguage(MultiLanguage) override {}
    void updateChartTimeZone(int) override {}
    void updateChartUI() override {}
    void clear() override {}

private:
    std::shared_ptr<ChartLog> m_log;
};

// Installs the chart and symbol-model factories of the later subsystems.
inline std::shared_ptr<ChartLog> installChartFakes(MainChartHooks &hooks)
{
    auto log = std::make_shared<ChartLog>();
    hooks.makeChartDataModel = [log] {
        return std::make_unique<FakeChart>(log);
    };
    hooks.makeSymbolModel = [](const SymbolPtr &symbol) {
        return std::make_shared<FakeSymbolModel>(symbol ? symbol->sym : QString());
    };
    return log;
}

} // namespace MainWindowTest
