#pragma once

#include "res/theme_data.h"

#include <QString>

// Carried by the views of pages and panels: keeps the theme of the last build
// at hand for the layout code and logs when a view starts and ends, so the log
// shows which views were built and disposed.
class StateMixed
{
public:
    virtual ~StateMixed() = default;

    // The theme stored by the last onBuild().
    const ThemeData &themeData() const { return m_themeData; }

protected:
    // "<type name>--initState"; call as the last step of construction.
    void onInitState() const;
    // Stores the theme on show; call first when (re)building the view.
    virtual void onBuild();
    // "<type name>--dispose"; call as the last step of tear-down.
    void onDispose() const;

    // The view's class name (the dynamic type, namespaces kept).
    virtual QString stateTypeName() const;

private:
    ThemeData m_themeData;
};
