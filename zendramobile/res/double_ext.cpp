/*
 * Decides whether a width counts as wide and enlarges sizes for it, by a fixed step in fh() or in
 * proportion in fw().
 */
#include "res/double_ext.h"

#include "app/global/app_utils.h"

#include <QGuiApplication>
#include <QScreen>

qreal DoubleExt::screenWidth()
{
    // Without a GUI application or a primary screen the width is 0.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        return QGuiApplication::primaryScreen()->size().width();
    }
    return 0;
}

double DoubleExt::fh(double value, double increment, qreal width)
{
    return isWideScreen(width) ? value + increment : value;
}

double DoubleExt::fw(double value, qreal width)
{
    // On wide screens 22 becomes 26 and 11 becomes 13.
    return isWideScreen(width) ? value * 26.0 / 22.0 : value;
}

bool DoubleExt::isWideScreen(qreal width)
{
    return AppUtils::judgeBreakPointPlatform(DeviceTypeBySize::desktop, width) ||
           AppUtils::judgeBreakPointPlatform(DeviceTypeBySize::web, width);
}
