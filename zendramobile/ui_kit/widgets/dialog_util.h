#pragma once

#include "res/text_style.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class MovableAlertBox;
class QWidget;

// Named arguments of DialogUtil::showMovableAlertInfoDialog.
struct MovableAlertArgs
{
    // Default: the warning icon for one button, the question icon for two.
    std::optional<QString> flagImageName;
    // Confirm caption; default "ok" (one button) or "yes", upper-cased in
    // English, Spanish and Portuguese.
    std::optional<QString> leftText;
    // Cancel caption; default "no", upper-cased as above.
    std::optional<QString> rightText;
    // Runs after the box closed through confirm, or at once when showAlert is false.
    std::function<void()> okCallBack;
    bool onlySingle = false;
    // false: nothing is shown and okCallBack runs at once (the order-confirm setting).
    bool showAlert = true;
    // Caption style of the single button; default the box's text style.
    std::optional<TextStyle> singleTitleStyle;
};

// The shared dialogs of the desktop layout.
class DialogUtil
{
public:
    static constexpr double kBoxHeight = 118;
    // Icon 30, gap 8 and 70 on each side around the message.
    static constexpr double kWidthBesideMessage = 178;
    static constexpr double kAboveCentre = 20;

    // The movable alert box: modal, on a veil over the window, centred across
    // and 20 above the middle, draggable, not closed by clicks beside it. The
    // message is shown as given (callers translate it). Returns at once;
    // only okCallBack tells that the trader confirmed.
    static void showMovableAlertInfoDialog(QWidget *context, const QString &message,
                                           MovableAlertArgs args = {});

    // The box's text style: the primary display small role in "Roboto_Medium".
    static TextStyle alertTextStyle();
    // Where the box goes on the window of the context (start edge, top, size).
    static QRectF alertPlacement(QWidget *context, const QString &message);

    // The hook for tests and tools: the box shown last, while it is open.
    static MovableAlertBox *lastShownAlert();
};
