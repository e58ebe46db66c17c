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

    // Pages that one feature opens and another builds are reached by name:
    // the feature that builds the page registers its factory at start-up.
    static inline const QString kMainPage = QStringLiteral("/main");
    // An empty factory removes the name.
    static void registerPage(const QString &name, std::function<QWidget *()> factory);
    // A new page of the registered name, or nullptr when none is registered.
    static QWidget *makePage(const QString &name);
};
