/*
 * Finds how narrow a column can be for word-wrapped text by trial layout and bisection, and
 * supplies the matching alignment and wrap flags.
 */
#include "business/books/ui/book_text_widths.h"

#include <QFontMetricsF>
#include <QStyle>

#include <cmath>

double BookTextWidths::twoLines(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    const auto fits = [&](double width) {
        const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e4), Qt::TextWordWrap, text);
        return box.width() <= width && box.height() <= 2 * metrics.lineSpacing() + 0.5;
    };
    double low = 0;
    double high = std::ceil(metrics.horizontalAdvance(text));
    // A width that fits pulls high down, another pushes low up: from 0 and 100, 50 is tried first.
    // Empty text starts with both at 0 and returns 0.
    while (high - low > 1) {
        const double middle = std::floor((low + high) / 2);
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

int BookTextWidths::titleFlags(Qt::LayoutDirection direction)
{
    return int(QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter)) | Qt::TextWordWrap;
}
