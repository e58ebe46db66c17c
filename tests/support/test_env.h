#pragma once

#include <QStandardPaths>
#include <QTemporaryDir>

// Keeps a test away from the developer's real folders: the standard paths
// point at a per-test temporary tree for the whole run of the executable.
class IsolatedTestEnvironment
{
public:
    IsolatedTestEnvironment();
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};
