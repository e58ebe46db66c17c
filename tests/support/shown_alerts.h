#pragma once

#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/movable_alert_box.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// The program's movable alert boxes as a test reads and answers them: the
// boxes still open over `host` (the application's navigator by default),
// oldest first.
inline QList<MovableAlertBox *> shownAlerts(QWidget *host = PageNavigator::appNavigator())
{
    QList<MovableAlertBox *> open;
    if (!host) {
        return open;
    }
    const QList<MovableAlertBox *> boxes = host->findChildren<MovableAlertBox *>();
    for (MovableAlertBox *box : boxes) {
        if (box->isOpen()) {
            open.append(box);
        }
    }
    return open;
}

// Their messages, oldest first.
inline QStringList shownAlertTexts(QWidget *host = PageNavigator::appNavigator())
{
    QStringList texts;
    for (const MovableAlertBox *box : shownAlerts(host)) {
        texts.append(box->message());
    }
    return texts;
}

// Closes every open box without running what its confirm would run.
inline void closeShownAlerts(QWidget *host = PageNavigator::appNavigator())
{
    for (MovableAlertBox *box : shownAlerts(host)) {
        box->cancel();
    }
}
