/*
 * Shows a row of page links with arrows and reports the page the user picks. setData turns a
 * record count into a page count, items works out which links to show, and rebuild replaces the
 * row's widgets with that list. A tap comes back through the event queue to tapItem, which moves
 * the current page, rebuilds the row and then calls the callback. Page numbers are zero-based
 * throughout and become one-based only as text.
 */
#include "business/books/ui/page_indicator_widget.h"

#include "core/languages/message_utils.h"
#include "core/utils/string_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kArrowSize = 4.5;
const QColor kCurrentBlue(0xFF33B5E6);

// One item of the pager: an arrow, "..." or a page number.
class PagerItemView final : public HoverWidget
{
public:
    PagerItemView(const PagerIndicatorItem &item, QWidget *parent)
        : HoverWidget(parent)
        , m_item(item)
    {
        setObjectName(QStringLiteral("pagerItem"));
        // An item without a page leads nowhere: the ellipsis, the previous arrow on the first page
        // and the next arrow on the last.
        setCursor(item.page ? Qt::PointingHandCursor : Qt::ArrowCursor);
        const bool arrow = item.type == PagerItemTypes::prev || item.type == PagerItemTypes::next;
        // The text is measured in the font it is painted with, including the current page's own
        // size, and gets 8 px of room. This needs m_item, which the initializer list has already
        // set.
        const int textWidth =
            arrow ? 16 : qCeil(StringUtils::getSizeWithTextStyle(textFont(), text()).width()) + 8;
        setFixedSize(textWidth, PageIndicatorWidget::kItemHeight);
        setAccessibleName(item.type == PagerItemTypes::prev   ? Message::text(QStringLiteral("previous_page"))
                          : item.type == PagerItemTypes::next ? Message::text(QStringLiteral("next_page"))
                                                              : text());
    }

    QString text() const
    {
        switch (m_item.type) {
        case PagerItemTypes::ellipsis:
            return QStringLiteral("...");
        case PagerItemTypes::number:
            return QString::number(m_item.page.value_or(0) + 1);
        default:
            return {};
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_item.type == PagerItemTypes::prev || m_item.type == PagerItemTypes::next) {
            AssetImageOptions options;
            options.mirrored = RtlGeometry::isRtl(this);
            if (!m_item.page) {
                painter.setOpacity(0.4);
            }
            const QString path = m_item.type == PagerItemTypes::prev ? DesktopImages::pageIndicatorPrev()
                                                                     : DesktopImages::pageIndicatorNext();
            // The arrow is drawn at twice its nominal size so it reads at 1x.
            const double side = kArrowSize * 2;
            AssetImage::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), path,
                              options);
            return;
        }
        painter.setFont(textFont());
        painter.setPen(m_item.current ? kCurrentBlue : CurrentTheme::data().colorScheme.secondary);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QFont textFont() const
    {
        TextStyle style = CurrentTheme::data().textTheme.bodyMedium.value_or(TextStyle());
        if (m_item.current) {
            style.fontSize = 14;
        }
        return style.font(font());
    }

    PagerIndicatorItem m_item;
};

} // namespace

PageIndicatorWidget::PageIndicatorWidget(Callback callback, QWidget *parent)
    : QWidget(parent)
    , m_callback(std::move(callback))
{
    setObjectName(QStringLiteral("pageIndicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setFixedHeight(kItemHeight);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] { update(); });
}

// Builds the list from the first page, a middle run around c and the last page, then adds the
// second page, the second to last and the ellipses. With kSideWidth at 2, say, T = 10 and c = 0,
// the middle starts as 1, 2 and grows to 1 to 5, and the row reads « [1] 2 3 4 5 6 … 9 10 ».
QList<PagerIndicatorItem> PageIndicatorWidget::items(int totalPages, int c)
{
    const int T = totalPages;
    QList<PagerIndicatorItem> out;
    out.append({PagerItemTypes::prev, c > 0 ? std::optional<int>(c - 1) : std::nullopt, false});
    out.append({PagerItemTypes::number, 0, c == 0});

    QList<int> middle;
    // The first and last pages are added separately, so the run stays within 1 and T - 2. With two
    // pages or fewer it is empty.
    for (int page = std::max(c - kSideWidth, 1); page <= std::min(c + kSideWidth, T - 2); ++page) {
        middle.append(page);
    }
    bool touchesStart = middle.contains(1);
    bool touchesEnd = middle.contains(T - 2);
    if (middle.size() < 5) {
        const int k = 5 - int(middle.size());
        // A run cut short at the start is made up to five pages on its far side, as long as it
        // stays before the last page.
        if (touchesStart) {
            for (int added = 0; added < k; ++added) {
                const int next = middle.isEmpty() ? 1 : middle.last() + 1;
                if (next >= T - 1) {
                    break;
                }
                middle.append(next);
                if (next == T - 2) {
                    touchesEnd = true;
                }
            }
        }
        // The same is done backwards for a run that reaches the end. k is not recounted, but if
        // the loop above ran, the middle already begins with 1 and nothing is added here.
        if (touchesEnd) {
            for (int added = 0; added < k && !middle.isEmpty() && middle.first() > 1; ++added) {
                middle.prepend(middle.first() - 1);
                if (middle.first() == 1) {
                    touchesStart = true;
                }
            }
        }
    }
    for (int page : middle) {
        out.append({PagerItemTypes::number, page, page == c});
    }
    // With zero pages or one, only the first page's link is shown, so an empty result still reads
    // « [1] ».
    if (T > 1) {
        out.append({PagerItemTypes::number, T - 1, c == T - 1});
    }
    out.append({PagerItemTypes::next, c < T - 1 ? std::optional<int>(c + 1) : std::nullopt, false});

    // An empty middle touches neither edge; the size test keeps a list of two pages from showing
    // page 1 twice.
    if (!touchesStart && middle.size() >= 5) {
        out.insert(2, {PagerItemTypes::number, 1, c == 1});
        if (c > 4) {
            out.insert(3, {PagerItemTypes::ellipsis, std::nullopt, false});
        }
    }
    if (!touchesEnd && middle.size() >= 5) {
        // Before the last page, which stands just before the next arrow.
        const int lastAt = int(out.size()) - 2;
        if (c < T - 5) {
            out.insert(lastAt, {PagerItemTypes::ellipsis, std::nullopt, false});
        }
        // The size is read again because an ellipsis may just have moved the last page along by
        // one.
        out.insert(int(out.size()) - 2, {PagerItemTypes::number, T - 2, c == T - 2});
    }
    return out;
}

// Writes the row as text with the current page in brackets, for example « 1 [2] 3 » for three
// pages with index 1.
QString PageIndicatorWidget::describe(const QList<PagerIndicatorItem> &items)
{
    QStringList parts;
    for (const PagerIndicatorItem &item : items) {
        switch (item.type) {
        case PagerItemTypes::prev:
            parts.append(QStringLiteral("«"));
            break;
        case PagerItemTypes::next:
            parts.append(QStringLiteral("»"));
            break;
        case PagerItemTypes::ellipsis:
            parts.append(QStringLiteral("…"));
            break;
        case PagerItemTypes::number: {
            const QString number = QString::number(item.page.value_or(0) + 1);
            parts.append(item.current ? QStringLiteral("[%1]").arg(number) : number);
            break;
        }
        }
    }
    return parts.join(QLatin1Char(' '));
}

void PageIndicatorWidget::setData(int totalRecords, int pageSize, int pageIndex)
{
    // The page size is taken only until the first data has arrived; later calls keep it. The lower
    // limit of 1 prevents a division by zero.
    if (!m_started) {
        m_pageSize = std::max(pageSize, 1);
    }
    // Dividing as double lets a part-filled page count: 45 records at 20 a page give 2.25, so 3
    // pages.
    const int total = int(std::ceil(double(std::max(totalRecords, 0)) / m_pageSize));
    // pageIndex is used only on the first call or when the page count changes; otherwise the page
    // the user tapped stays. An index outside the range becomes 0, as does any index when there
    // are no pages.
    if (!m_started || total != m_total) {
        m_started = true;
        m_total = total;
        m_current = pageIndex > m_total - 1 || pageIndex < 0 ? 0 : pageIndex;
    }
    rebuild();
}

void PageIndicatorWidget::tapItem(int i)
{
    // A queued tap may arrive after the row was rebuilt with fewer items, so its index is checked
    // again.
    if (i < 0 || i >= m_items.size()) {
        return;
    }
    if (const std::optional<int> page = m_items.at(i).page) {
        m_current = *page;
        rebuild();
    }
    // Reports a pair of page count and page once in a row: moving from index 0 to 1 of three pages
    // reports (3, 1), and tapping that number again reports nothing. The pair is stored before the
    // callback, so a nested tap already sees it.
    const std::pair<int, int> pair{m_total, m_current};
    if (m_lastReported == pair) {
        return;
    }
    m_lastReported = pair;
    if (m_callback) {
        m_callback(m_total, m_current);
    }
}

void PageIndicatorWidget::rebuild()
{
    m_items = items(m_total, m_current);
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The views are deleted at once, so this must not run inside a view's own tap handler. Their
    // layout entries go with them; the loop below removes the spacers and stretches left behind,
    // which takeAt hands over to the caller.
    qDeleteAll(m_views);
    m_views.clear();
    while (row->count() > 0) {
        delete row->takeAt(0);
    }
    // This stretch and the one after the loop share the spare width and keep the items centred.
    row->addStretch(1);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *view = new PagerItemView(m_items.at(i), this);
        view->setOnTap([this, i] {
            // The row is rebuilt by the tap; run it after this event.
            QMetaObject::invokeMethod(
                this, [this, i] { tapItem(i); }, Qt::QueuedConnection);
        });
        const int margin = m_items.at(i).type == PagerItemTypes::ellipsis ? 0 : kItemMargin;
        row->addSpacing(margin);
        row->addWidget(view);
        row->addSpacing(margin);
        m_views.append(view);
    }
    row->addStretch(1);
}
