#pragma once

#include <QString>

class AppConfigs;

class AppImages
{
public:
    // "dark" while the dark theme of `configs` is in force, else "light": the
    // theme word of every themed image file name.
    static QString themeMode(const AppConfigs &configs);
};
