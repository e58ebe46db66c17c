/*
 * Builds a settings panel from a heading, a line and two radio rows bound to flags of a shared
 * model. A tap runs the row's callback, which writes the model; the model's change signal then
 * makes the row read its flag again. Without a model the rows are not made and their accessors
 * return null.
 */
#include "business/settings/ui/settings_chart_widget.h"

#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/message_utils.h"
#include "ui_kit/widgets/common_line.h"
#include "ui_kit/widgets/common_radio_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 16;

} // namespace

SettingsChartWidget::SettingsChartWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("settingsChartWidget"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 0, kSide, 0);
    column->setSpacing(0);
    column->addWidget(SettingsPanelStyle::label(Message::text(QStringLiteral("settings_chart_title")),
                                                SettingsPanelStyle::heading()));
    CommonLineArgs line;
    line.margin.top = kSide;
    line.margin.bottom = kSide;
    column->addWidget(new CommonLine(line));
    if (m_model) {
        // The value functions end up stored in connections on the model itself, so a shared_ptr
        // captured there would make the model hold itself for as long as the rows live.
        const std::weak_ptr<SettingsViewModel> weak = m_model;
        m_tradeLevels = settingsRadioRow(
            QStringLiteral("settings_chart_show_trade_level"),
            [weak] {
                auto m = weak.lock();
                return m && m->showTradeLevels();
            },
            [weak](bool) {
                // The argument is ignored and the model's own flag is flipped: true becomes false
                // whatever the row passes. Two taps restore the flag but leave the panel marked as
                // changed.
                if (auto m = weak.lock()) {
                    m->setShowTradeLevels(!m->showTradeLevels());
                    m->setChartChanged(true);
                }
            },
            m_model.get());
        m_askPrice = settingsRadioRow(
            QStringLiteral("settings_chart_show_price_line"),
            [weak] {
                auto m = weak.lock();
                return m && m->showAskPriceLine();
            },
            [weak](bool) {
                if (auto m = weak.lock()) {
                    m->setShowAskPriceLine(!m->showAskPriceLine());
                    m->setChartChanged(true);
                }
            },
            m_model.get());
        column->addWidget(m_tradeLevels, 0, Qt::AlignLeading);
        column->addSpacing(kSide);
        column->addWidget(m_askPrice, 0, Qt::AlignLeading);
    }
    column->addStretch(1);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    EdgeInsets margin;
    // This margin lies outside the content: in a panel 300 high, content that needs less is
    // stretched to 284.
    margin.top = kSide;
    frame->addWidget(new SettingCommonLayoutBuilder(Qt::Vertical, content, margin, true));
}
