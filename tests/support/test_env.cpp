/*
 * Points the home and XDG folder variables into the temporary root and turns on Qt's standard-path
 * test mode.
 */
#include "support/test_env.h"

IsolatedTestEnvironment::IsolatedTestEnvironment()
{
    const QByteArray root = m_root.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_DOCUMENTS_DIR", root + "/Documents");
    QStandardPaths::setTestModeEnabled(true);
}
