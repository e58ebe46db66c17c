/*
 * Builds two panels of the same shape, a heading above a label and a drop-down, for the language
 * and the theme. A pick writes the working value and its changed mark to the model and does not
 * touch the field's text. That text is set by a small function that reads the model, run once at
 * construction and again on the model's change signal, so changes made elsewhere show too.
 */
#include "business/settings/ui/settings_choice_widgets.h"

#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 16;
constexpr int kHeadingGap = 10;
constexpr int kLabelGap = 56;

// Heading, then the label and the drop-down's column side by side, aligned
// at their top; 16 free above.
void layOutChoicePanel(QWidget *panel, const QString &labelKey, SettingsDropDown *dropDown)
{
    // Made without a parent; the frame built at the end reparents it and so owns it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, kSide, kSide, 0);
    column->setSpacing(0);
    column->addWidget(SettingsPanelStyle::label(Message::text(QStringLiteral("settings_chart_title")),
                                                SettingsPanelStyle::heading()));
    column->addSpacing(kHeadingGap);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(SettingsPanelStyle::label(Message::text(labelKey), SettingsPanelStyle::displayMedium()), 0,
                   Qt::AlignTop);
    row->addSpacing(kLabelGap);
    row->addWidget(dropDown, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    auto *frame = new QVBoxLayout(panel);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new SettingCommonLayoutBuilder(Qt::Vertical, content));
}

} // namespace

SettingsLanguageWidget::SettingsLanguageWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("settingsLanguageWidget"));
    QStringList names;
    for (const MultiLanguage &language : MultiLanguage::values()) {
        names << language.displayName();
    }
    const std::weak_ptr<SettingsViewModel> weak = m_model;
    // The stored index is a position in MultiLanguage::values(), and the field text reads it back
    // through fromIndex, so both need the same order. With distinct names, row 3 stores index 3.
    m_dropDown = new SettingsDropDown(kColumnWidth, names, kFieldFontSize, [weak, names](int position) {
        if (auto m = weak.lock()) {
            // Found by its name among the nine.
            m->setLanguageIndex(int(names.indexOf(names.value(position))));
            m->setLanguageChanged(true);
        }
    });
    // A position outside the nine (-1: no stored language matched) shows English.
    const auto show = [this] {
        if (m_model) {
            m_dropDown->setFieldText(MultiLanguage::fromIndex(m_model->languageIndex()).displayName());
        }
    };
    show();
    if (m_model) {
        // With the panel as context the connection ends when the panel is destroyed, which the
        // captured this relies on.
        connect(m_model.get(), &SettingsViewModel::changed, this, show);
    }
    layOutChoicePanel(this, QStringLiteral("settings_language_default"), m_dropDown);
}

SettingsThemeWidget::SettingsThemeWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("settingsThemeWidget"));
    // The order is fixed by the code below: position 0 is stored as dark and any other as not
    // dark, and the field reads entry 0 for dark and entry 1 for light. Swapping the names means
    // changing both places.
    const QStringList names = {Message::text(QStringLiteral("settings_dark")),
                               Message::text(QStringLiteral("settings_light"))};
    const std::weak_ptr<SettingsViewModel> weak = m_model;
    m_dropDown = new SettingsDropDown(kColumnWidth, names, std::nullopt, [weak](int position) {
        if (auto m = weak.lock()) {
            m->setIsDarkTheme(position == 0);
            m->setThemeChanged(true);
        }
    });
    const auto show = [this, names] {
        if (m_model) {
            m_dropDown->setFieldText(names.at(m_model->isDarkTheme() ? 0 : 1));
        }
    };
    show();
    if (m_model) {
        connect(m_model.get(), &SettingsViewModel::changed, this, show);
    }
    layOutChoicePanel(this, QStringLiteral("settings_theme_default"), m_dropDown);
}
