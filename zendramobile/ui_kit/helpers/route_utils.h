#pragma once

#include <QString>

#include <functional>

class QWidget;

// Opening and closing full-window pages the same way everywhere. Each call
// works on the navigator that encloses the given view; without one it does
// nothing.
class RouteUtils
{
public:
    // Pushes the page; callBack runs once when the page is closed with a result.
    static void pushNewPage(QWidget *context, QWidget *page,
                            std::function<void(const QString &)> callBack = {});
    // Pushes the page and removes every page below it (sign-in after log-out,
    // main window after sign-in).
    static void pushAndRemoveAllPages(QWidget *context, QWidget *page);
    static void popPage(QWidget *context);
    static void popAndResult(QWidget *context, const QString &result);
};
