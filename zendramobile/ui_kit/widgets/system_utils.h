#pragma once

#include "res/text_style.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

// Process-wide helpers of the views: the per-call double-click test, opening
// a link in the browser, text and window measurements, and the frame that
// wraps every page.
class SystemUtils
{
public:
    // True when this click comes within the window (milliseconds + seconds)
    // of the last accepted one; a refused click does not extend the window.
    static bool isDuplicatedClick(int milliseconds = 0, int seconds = 1);

    // What opens a checked address and answers whether it could.
    using UrlOpener = std::function<bool(const QUrl &)>;

    // Opens an http or https address in the external browser, through
    // `open` when one is given (tests), else QDesktopServices; an empty one
    // shows the "no_data" toast. Any other scheme is refused and logged.
    static void launchUrlInBrowser(const QString &url, const UrlOpener &open = {});

    // Width of the text laid out on one line in the style.
    static double getTextWidth(const QString &text, const TextStyle &style);

    // The size of the window that shows the view (logical pixels).
    static QSizeF getScreenSize(const QWidget *context);
    static double getScreenWidth(const QWidget *context);
    // The system insets of the window: a desktop window has none of its own
    // beyond its contents margins.
    static double getStatusBarHeight(const QWidget *context);
    static double getTopStatusBarHeight(const QWidget *context);
    static double getBottomStatusBarHeight(const QWidget *context);
    static double getLeftStatusBarHeight(const QWidget *context);
    static double getRightStatusBarHeight(const QWidget *context);
    static double getSafeScreenHeight(const QWidget *context);
    static double getSafeScreenWidth(const QWidget *context);

    // Wraps a page (or an empty view) so that a click on empty space takes the
    // keyboard focus from the focused control (the text cursor closes).
    static QWidget *getMaterialAppBuilder(QWidget *child);

    static void resetForTest();
};
