#include "business/shell/data/symbol_icon_cache.h"

#include "ui_kit/widgets/network_image_cache.h"

#include <QUrl>

QImage SymbolIconCache::image(const QString &url)
{
    if (url.isEmpty()) {
        return {};
    }
    const auto found = m_images.constFind(url);
    if (found != m_images.cend()) {
        return *found;
    }
    if (!m_pending.contains(url)) {
        m_pending.insert(url);
        NetworkImageCache::instance().loadImage(QUrl(url), this, [this, url](const QImage &image) {
            m_pending.remove(url);
            // A failed load is kept as a null image, so it is not asked for again.
            m_images.insert(url, image);
            if (!image.isNull()) {
                Q_EMIT loaded();
            }
        });
    }
    return {};
}
