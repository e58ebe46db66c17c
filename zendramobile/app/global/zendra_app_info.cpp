/*
 * Supplies the default osVersion from Qt's readable product name.
 */
#include "app/global/zendra_app_info.h"

#include <QSysInfo>

QString ZendraAppInfo::defaultOsVersion()
{
    return QSysInfo::prettyProductName();
}
