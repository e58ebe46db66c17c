#pragma once

#include <QWidget>

#include <memory>

class CommonRadioWidget;
class SettingsViewModel;

// The chart panel of the settings window: whether the chart draws the trade
// levels and the ask price line. Each tap flips the working value and marks
// the chart panel as changed; the rows follow the working values, also when
// restore defaults changes them.
class SettingsChartWidget : public QWidget
{
    Q_OBJECT
public:
    // The model is the open settings window's working model.
    explicit SettingsChartWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent = nullptr);

    CommonRadioWidget *tradeLevelsRow() const { return m_tradeLevels; }
    CommonRadioWidget *askPriceRow() const { return m_askPrice; }

private:
    std::shared_ptr<SettingsViewModel> m_model;
    CommonRadioWidget *m_tradeLevels = nullptr;
    CommonRadioWidget *m_askPrice = nullptr;
};
