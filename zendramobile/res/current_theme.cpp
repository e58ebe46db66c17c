/*
 * Holds the one theme record on show and passes it on. show() builds a record and showData()
 * stores it, then updates the application's palette and font and emits themeChanged(). Before
 * attachTo() only the record and the signal work.
 */
#include "res/current_theme.h"

#include "res/themes_utils.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

CurrentTheme::CurrentTheme()
    : m_data(ThemesUtils::darkTheme())
{}

CurrentTheme &CurrentTheme::instance()
{
    static CurrentTheme theme;
    return theme;
}

bool CurrentTheme::isDark()
{
    return instance().m_data.isDark();
}

const ThemeData &CurrentTheme::data()
{
    return instance().m_data;
}

void CurrentTheme::show(bool dark, int languageIndex)
{
    showData(dark ? ThemesUtils::darkTheme(languageIndex) : ThemesUtils::lightTheme(languageIndex));
}

void CurrentTheme::showData(const ThemeData &theme)
{
    // Only brightness, family and palette count as a change; a record that differs elsewhere is
    // stored without a signal.
    const bool changed = theme.brightness != m_data.brightness || theme.fontFamily != m_data.fontFamily ||
                         theme.palette() != m_data.palette();
    // Stored before the signal, so slots that call data() already read the new record.
    m_data = theme;
    if (!changed) {
        return;
    }
    applyToApplication();
    Q_EMIT themeChanged();
}

void CurrentTheme::attachTo(QApplication *application)
{
    // The family must be read before applyToApplication() puts a theme font on; attaching the same
    // application again would otherwise record that font as the system's.
    if (application && application != m_application) {
        m_systemFamily = QApplication::font().family();
    }
    m_application = application;
    if (m_application) {
        // Fusion draws every plain widget from the palette alone, so both
        // themes look the same on every desktop.
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            QApplication::setStyle(fusion);
        }
    }
    applyToApplication();
}

void CurrentTheme::applyToApplication()
{
    if (!m_application) {
        return;
    }
    QApplication::setPalette(m_data.palette());
    QFont font = QApplication::font();
    QStringList families;
    // A record without a family of its own falls back to the system's, ahead of the fallback list.
    families.append(m_data.fontFamily.value_or(m_systemFamily));
    families.append(m_data.fontFamilyFallback);
    font.setFamilies(families);
    QApplication::setFont(font);
}

void CurrentTheme::resetForTest()
{
    CurrentTheme &theme = instance();
    theme.m_application = nullptr;
    theme.m_data = ThemesUtils::darkTheme();
}
