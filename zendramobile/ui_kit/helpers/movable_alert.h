#pragma once

#include "res/text_style.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// A movable modal alert that the trader must acknowledge.
struct MovableAlert
{
    QString message;
    // One button only (else a cancel and a confirm button).
    bool onlySingle = false;
    std::optional<TextStyle> singleTitleStyle;
    // Runs when the trader confirms; may be empty.
    std::function<void()> okCallBack;
};

// Shows movable alerts. The shared dialogs install the program's own alert
// view; until then a plain Qt message box shows the text and buttons.
class MovableAlertPresenter
{
public:
    using Presenter = std::function<void(QWidget *context, const MovableAlert &alert)>;

    static void show(QWidget *context, const MovableAlert &alert);
    // nullptr restores the message box.
    static void install(Presenter presenter);
};
