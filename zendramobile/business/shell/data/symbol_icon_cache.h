#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

// The round symbol icons of the back office, fetched once per address and
// kept for the run. loaded() tells the views to repaint.
//
// The session context holds it; the market watch's list and opened row paint
// their icons from it.
class SymbolIconCache : public QObject
{
    Q_OBJECT
public:
    SymbolIconCache() = default;

    // The icon, or a null image while it loads or when it cannot be had.
    QImage image(const QString &url);

Q_SIGNALS:
    void loaded();

private:
    QHash<QString, QImage> m_images;
    QSet<QString> m_pending;
};
