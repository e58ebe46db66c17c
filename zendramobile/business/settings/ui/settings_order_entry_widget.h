#pragma once

#include <QWidget>

#include <memory>

class AppConfigs;
class CommonRadioWidget;
class SettingsAddSubWidget;
class Session;
class SettingsViewModel;

// The order-entry panel of the settings window: the price increment in pips
// with the number stepper, and the on-off settings of order entry as radio
// rows. Lot trading is offered only where the trader can choose between lots
// and quantity: a ticket-mode account on the own trading server that allows
// lot trading. Every edit writes the working value and marks the panel.
class SettingsOrderEntryWidget : public QWidget
{
    Q_OBJECT
public:
    // The model is the open settings window's working model; the signed-in
    // state `session`, whose account and execution mode offer lot trading,
    // outlives the panel.
    SettingsOrderEntryWidget(std::shared_ptr<SettingsViewModel> model, Session &session,
                             QWidget *parent = nullptr);

    // Whether the lot-trading row is offered now under this configuration
    // and signed-in state.
    static bool showsLotTrading(const AppConfigs &configs, Session &session);

    SettingsAddSubWidget *stepper() const { return m_stepper; }
    QList<CommonRadioWidget *> radioRows() const { return m_rows; }

private:
    std::shared_ptr<SettingsViewModel> m_model;
    SettingsAddSubWidget *m_stepper = nullptr;
    QList<CommonRadioWidget *> m_rows;
};
