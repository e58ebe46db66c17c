#pragma once

#include <QString>

class AppImages
{
public:
    // "dark" while the dark theme is in force, else "light": the theme word of
    // every themed image file name.
    static QString themeMode();
};
