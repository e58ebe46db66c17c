#pragma once

#include "res/theme_data.h"

#include <QObject>

class QApplication;

// The theme on show. One instance for the whole run; views read colours and
// text roles from data() (or through the ZDColor, WindowTextStyles and
// DesktopImages getters, which ask isDark()) and repaint on themeChanged().
class CurrentTheme : public QObject
{
    Q_OBJECT

public:
    static CurrentTheme &instance();

    // Whether the theme on show is the dark one (the dark theme until the
    // application root shows one).
    static bool isDark();
    static const ThemeData &data();

    // The application root's rebuild: builds the dark or the light record
    // anew, its default family following the language at `languageIndex`
    // (the stored one; -1 for none), and shows it. Emits themeChanged() when
    // the record on show changed.
    void show(bool dark, int languageIndex = -1);
    // Shows a given record (tests, previews).
    void showData(const ThemeData &theme);

    // Puts the palette and default font of the theme on show on the
    // application and keeps them there across switches, so plain widgets
    // follow the theme too.
    void attachTo(QApplication *application);

    static void resetForTest();

Q_SIGNALS:
    void themeChanged();

private:
    CurrentTheme();
    void applyToApplication();

    ThemeData m_data;
    QApplication *m_application = nullptr;
    QString m_systemFamily; // the application's family before any theme font was put on it
};
