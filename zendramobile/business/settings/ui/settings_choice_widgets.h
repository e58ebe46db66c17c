#pragma once

#include <QWidget>

#include <memory>

class SettingsDropDown;
class SettingsViewModel;

// The language panel of the settings window: one drop-down of the nine
// interface languages, each by its own name. A pick sets the working
// language and marks the panel; the interface changes only on apply.
class SettingsLanguageWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 120;
    static constexpr double kFieldFontSize = 16;

    // The model is the open settings window's working model.
    explicit SettingsLanguageWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent = nullptr);
    SettingsDropDown *dropDown() const { return m_dropDown; }

private:
    std::shared_ptr<SettingsViewModel> m_model;
    SettingsDropDown *m_dropDown = nullptr;
};

// The theme panel of the settings window: one drop-down of the dark and the
// light theme. A pick sets the working theme and marks the panel; the theme
// changes only on apply.
class SettingsThemeWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 100;

    // The model is the open settings window's working model.
    explicit SettingsThemeWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent = nullptr);
    SettingsDropDown *dropDown() const { return m_dropDown; }

private:
    std::shared_ptr<SettingsViewModel> m_model;
    SettingsDropDown *m_dropDown = nullptr;
};
