#pragma once

#include "res/theme_data.h"

#include <QString>

class QObject;

// Held by the views of pages and panels, one per view: keeps the theme of the
// last build at hand for the layout code and logs when a view starts and
// ends, so the log shows which views were built and disposed.
class ViewState
{
public:
    // The view that holds this state; its dynamic type names the log lines.
    explicit ViewState(const QObject *view)
        : m_view(view)
    {}

    // The theme stored by the last build().
    const ThemeData &themeData() const { return m_themeData; }

    // "<type name>--initState"; call as the last step of the view's construction.
    void initState() const;
    // Stores the theme on show; call first when (re)building the view.
    void build();
    // "<type name>--dispose"; call as the last step of the view's tear-down.
    void dispose() const;

    // The view's class name (the dynamic type, namespaces kept).
    QString typeName() const;

private:
    const QObject *m_view;
    ThemeData m_themeData;
};
