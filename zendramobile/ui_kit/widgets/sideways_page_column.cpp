#include "ui_kit/widgets/sideways_page_column.h"

#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/loading_indicator.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rows' scroll area, keeping room at its end edge for the bar that
// stands in for its own.
class RowsArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    void reserveEnd(int room)
    {
        // New margins resize the viewport and may change the scroll range, which brings follow()
        // round again; the comparison lets that cycle come to rest.
        if (room != m_reserved) {
            m_reserved = room;
            setViewportMargins(0, 0, room, 0);
        }
    }

private:
    int m_reserved = 0;
};

// The rows' vertical bar. It lives on the sideways area, not on the content
// that scrolls sideways, so it stays at the visible end edge; it moves the
// rows' own (hidden) bar and follows it.
class RowsBar : public QScrollBar
{
public:
    RowsBar(QScrollArea *sideways, RowsArea *rows)
        : QScrollBar(Qt::Vertical, sideways)
        , m_sideways(sideways)
        , m_rows(rows)
    {
        hide();
        QScrollBar *own = m_rows->verticalScrollBar();
        connect(own, &QScrollBar::rangeChanged, this, &RowsBar::schedule);
        // The two bars drive each other without an endless loop, since valueChanged goes out only
        // when the value differs.
        connect(own, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
        connect(this, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        m_rows->installEventFilter(this);
        m_sideways->installEventFilter(this);
        m_sideways->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutDirectionChange:
            schedule();
            break;
        default:
            break;
        }
        return QScrollBar::eventFilter(watched, event);
    }

private:
    // Once per event-loop turn, after the areas have laid themselves out.
    void schedule()
    {
        if (!m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(this, &RowsBar::follow, Qt::QueuedConnection);
        }
    }

    void follow()
    {
        // Cleared first, so that changes set off by reserveEnd() below can queue another pass.
        m_scheduled = false;
        // The bar belongs to the sideways area and can outlive the rows.
        if (!m_rows) {
            hide();
            return;
        }
        const QScrollBar *own = m_rows->verticalScrollBar();
        // The range goes before the value: under an old range of 0 to 100 a value of 250 would be
        // cut to 100.
        setRange(own->minimum(), own->maximum());
        setPageStep(own->pageStep());
        setSingleStep(own->singleStep());
        setValue(own->value());
        // isVisibleTo() asks about the rows relative to the sideways area, so the answer holds
        // even while the page itself is not yet shown.
        const bool wanted = own->maximum() > own->minimum() && m_rows->isVisibleTo(m_sideways);
        m_rows->reserveEnd(wanted ? CustomScrollBarTheme::kThickness : 0);
        if (!wanted) {
            hide();
            return;
        }
        // Over the part of the rows the viewport shows, at its end edge.
        const QRect seen = m_sideways->viewport()->geometry();
        const int rowsTop = m_rows->mapTo(m_sideways, QPoint(0, 0)).y();
        const int top = std::max(rowsTop, seen.top());
        // QRect's bottom() and right() give the last pixel inside, hence the + 1. With a viewport
        // from 0 to 599 and rows at 80 that are 560 high, bottom is 600 and the bar is 520 high.
        const int bottom = std::min(rowsTop + m_rows->height(), seen.bottom() + 1);
        const int thickness = CustomScrollBarTheme::kThickness;
        const int x = m_sideways->isRightToLeft() ? seen.left() : seen.right() + 1 - thickness;
        setGeometry(x, top, thickness, std::max(0, bottom - top));
        raise();
        show();
    }

    QScrollArea *m_sideways;
    QPointer<RowsArea> m_rows;
    bool m_scheduled = false;
};

// The content's direct parent is the area's viewport, so the walk goes further up; the widget()
// test passes over areas that merely enclose the content from further out.
QScrollArea *sidewaysAreaOf(QWidget *content)
{
    for (QWidget *up = content ? content->parentWidget() : nullptr; up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (area && area->widget() == content) {
            return area;
        }
    }
    return nullptr;
}

} // namespace

namespace SidewaysPageColumn {

Column make(QWidget *page, int minWidth, const QString &namePrefix)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QScrollArea(page);
    area->setObjectName(namePrefix + QStringLiteral("Sideways"));
    area->setFrameShape(QFrame::NoFrame);
    // The content fills a wide page but keeps its minimum on a narrow one: a minWidth of 900 in a
    // viewport 700 wide leaves 200 to scroll.
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CustomScrollBarTheme::apply(area);
    outer->addWidget(area);
    auto *content = new QWidget;
    content->setObjectName(namePrefix + QStringLiteral("Content"));
    content->setMinimumWidth(minWidth);
    area->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return {area, column};
}

RowsList addRowsList(QVBoxLayout *column, const QString &namePrefix, QPoint loadingAt)
{
    QWidget *content = column->parentWidget();
    auto *list = new RowsArea(content);
    list->setObjectName(namePrefix + QStringLiteral("List"));
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollArea *sideways = sidewaysAreaOf(content);
    QScrollBar *bar = nullptr;
    // With no sideways area around the column the list keeps its own bar, and the returned bar is
    // null.
    if (sideways) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        bar = new RowsBar(sideways, list);
        bar->setObjectName(namePrefix + QStringLiteral("RowsBar"));
        CustomScrollBarTheme::apply(bar);
    } else {
        CustomScrollBarTheme::apply(list);
    }
    auto *box = new QWidget;
    box->setObjectName(namePrefix + QStringLiteral("Rows"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    list->setWidget(box);
    column->addWidget(list, 1);
    // A child of the list and not of its scrolled box, so it stays in place while the rows move.
    auto *loading = new LoadingIndicator(list);
    loading->setFixedSize(LoadingIndicator::kBoxSize, LoadingIndicator::kBoxSize);
    loading->move(loadingAt);
    return {box, layout, loading, bar};
}

void clearRows(QVBoxLayout *rows)
{
    // Backwards, since each removal shifts the later indexes; the stretch has no widget and stays.
    for (int i = rows->count() - 1; i >= 0; --i) {
        QWidget *row = rows->itemAt(i)->widget();
        if (!row) {
            continue;
        }
        rows->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
}

} // namespace SidewaysPageColumn
