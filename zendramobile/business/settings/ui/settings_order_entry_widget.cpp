/*
 * Builds the order-entry settings panel over a shared view model: a number stepper for the pip
 * value and a column of on-off rows. The rows come from a table of text key, getter and setter, so
 * one loop makes them all, and a tap flips the model's value and marks the order settings as
 * changed. The stepper writes to the model in the same way, and also follows the model's changed
 * signal to show values set elsewhere. Without a model only the heading is built.
 */
#include "business/settings/ui/settings_order_entry_widget.h"

#include "app/global/app_configs.h"
#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_add_sub_widget.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "ui_kit/widgets/common_line.h"
#include "ui_kit/widgets/common_radio_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 16;
constexpr int kRadioSide = 18;
constexpr int kLabelGap = 56;
constexpr int kHeadingGap = 10;

// One on-off row: its message key, and the model's getter and setter as member function pointers.
// They meet a model only when a row is read or tapped, so the table itself holds none.
struct FlagRow
{
    // Not owned; it points at a string literal and is read as Latin-1.
    const char *key;
    bool (SettingsViewModel::*get)() const;
    void (SettingsViewModel::*set)(bool);
};

} // namespace

bool SettingsOrderEntryWidget::showsLotTrading(const AppConfigs &configs, Session &session)
{
    // All three must hold: the account allows lots, the execution mode is exactly "ticket", and
    // serverVersion is 0 or less. A serverVersion of 1 hides the row whatever the account allows.
    return session.userInfo().enableLotTrading && session.executionMode() == QLatin1String("ticket") &&
           configs.serverVersion <= 0;
}

SettingsOrderEntryWidget::SettingsOrderEntryWidget(std::shared_ptr<SettingsViewModel> model, Session &session,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("settingsOrderEntryWidget"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading = SettingsPanelStyle::label(Message::text(QStringLiteral("settings_order_entry_title")),
                                                SettingsPanelStyle::heading());
    heading->setContentsMargins(kSide, 0, kSide, 0);
    column->addWidget(heading);
    column->addSpacing(kHeadingGap);
    // The stepper pointer stays null and the row list empty in this case.
    if (!m_model) {
        column->addStretch(1);
    }
    const std::weak_ptr<SettingsViewModel> weak = m_model;

    if (m_model) {
        // The price increment.
        auto *pipRow = new QWidget;
        auto *row = new QHBoxLayout(pipRow);
        row->setContentsMargins(kSide, 0, kSide, 0);
        row->setSpacing(0);
        row->addWidget(SettingsPanelStyle::label(Message::text(QStringLiteral("settings_orders_pip")),
                                                 SettingsPanelStyle::displayMedium()));
        row->addSpacing(kLabelGap);
        m_stepper = new SettingsAddSubWidget(m_model->pip(), [weak](int number) {
            if (auto m = weak.lock()) {
                m->setPip(number);
                m->setOrderChanged(true);
            }
        });
        m_stepper->field()->setAccessibleName(Message::text(QStringLiteral("settings_orders_pip")));
        // A working value set from elsewhere (restore defaults) shows at once,
        // unless the trader is typing in the field.
        connect(m_model.get(), &SettingsViewModel::changed, m_stepper, [this] {
            // toInt() gives 0 for text that is not a number, so the flag is needed to tell an
            // empty field from a real 0; such text is replaced too. An equal number is left alone:
            // with 5 shown and 5 in the model nothing is written.
            bool ok = false;
            const int shown = m_stepper->text().toInt(&ok);
            if (!m_stepper->field()->hasFocus() && (!ok || shown != m_model->pip())) {
                m_stepper->setValue(m_model->pip());
            }
        });
        row->addWidget(m_stepper);
        row->addStretch(1);
        column->addWidget(new SettingCommonLayoutBuilder(Qt::Horizontal, pipRow));
        column->addSpacing(kSide);
        column->addWidget(new CommonLine());
        column->addSpacing(kSide);
        QLabel *preference =
            SettingsPanelStyle::label(Message::text(QStringLiteral("settings_order_entry_preference")),
                                      SettingsPanelStyle::displayMedium());
        preference->setContentsMargins(kSide, 0, kSide, 0);
        column->addWidget(preference);
        column->addSpacing(kSide);

        // The on-off settings.
        const bool lotTrading = showsLotTrading(m_model->configs(), session);
        // The order here is the order on screen. Whether lot trading is offered is read once,
        // while the panel is built, so a later change of account or mode shows only in a new
        // panel.
        QList<FlagRow> flags = {
            {"settings_order_entry_refresh", &SettingsViewModel::orderRefresh,
             &SettingsViewModel::setOrderRefresh},
            {"settings_order_entry_confirmation", &SettingsViewModel::showOrderEntryConfirm,
             &SettingsViewModel::setShowOrderEntryConfirm},
            {"settings_order_entry_message", &SettingsViewModel::showOrderEntryMessage,
             &SettingsViewModel::setShowOrderEntryMessage},
            {"settings_orders_lot_trading", &SettingsViewModel::tradeByLot,
             &SettingsViewModel::setTradeByLot},
            {"settings_order_entry_bs", &SettingsViewModel::showBSBtnOnChart,
             &SettingsViewModel::setShowBSBtnOnChart},
            {"settings_order_entry_sound", &SettingsViewModel::sound, &SettingsViewModel::setSound},
        };
        if (!lotTrading) {
            // Index 3, counted from 0, is the lot-trading entry; a row added or moved ahead of it
            // must change this number. Five of the six rows remain.
            flags.removeAt(3);
        }
        auto *radios = new QWidget;
        auto *radioColumn = new QVBoxLayout(radios);
        radioColumn->setContentsMargins(kRadioSide, 0, kRadioSide, 0);
        radioColumn->setSpacing(kSide);
        for (const FlagRow &flag : flags) {
            // Copied out of the table, because the callbacks live on after the local list is gone.
            const auto get = flag.get;
            const auto set = flag.set;
            CommonRadioWidget *radio = settingsRadioRow(
                QString::fromLatin1(flag.key),
                [weak, get] {
                    auto m = weak.lock();
                    // shared_ptr has no ->* operator, hence the raw pointer. Once the model is
                    // gone the row reads as off.
                    return m && (m.get()->*get)();
                },
                [weak, get, set](bool) {
                    // The callback's argument is ignored; the new value is the opposite of what
                    // the model holds at the tap.
                    if (auto m = weak.lock()) {
                        (m.get()->*set)(!(m.get()->*get)());
                        m->setOrderChanged(true);
                    }
                },
                m_model.get());
            // Kept in screen order. Without lot trading the later rows move up, so position 3 is
            // then "settings_order_entry_bs".
            m_rows.append(radio);
            radioColumn->addWidget(radio, 0, Qt::AlignLeading);
        }
        column->addWidget(new SettingCommonLayoutBuilder(Qt::Horizontal, radios));
        // The branch without a model adds its own stretch, so the column gets exactly one either
        // way.
        column->addStretch(1);
    }

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    EdgeInsets margin;
    margin.top = kSide;
    frame->addWidget(new SettingCommonLayoutBuilder(Qt::Vertical, content, margin, false));
}
