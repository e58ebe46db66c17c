/*
 * Paints a box in one of two colours by hover state and swaps between two content widgets in the
 * same area. The base class calls hoverChanged() when the pointer enters or leaves; that picks the
 * visible content and places it, and the base then repaints. Margins lie outside the painted box
 * and padding inside it, both following the layout direction. Replacing a content widget runs
 * through the same hoverChanged() path.
 */
#include "ui_kit/widgets/hover_color_widget.h"

#include "res/current_theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

HoverColorWidget::HoverColorWidget(HoverColorWidgetArgs args, QWidget *parent)
    : HoverWidget(parent)
    , m_args(std::move(args))
{
    setOnTap(m_args.onTap);
    // With a double-tap action set, the base class holds a single tap back for the double-click
    // interval.
    setOnDoubleTap(m_args.onDoubleTap);
    adopt(m_args.child);
    m_child = m_args.child;
    adopt(m_args.hoverWidget);
    m_hoverWidget = m_args.hoverWidget;
    // From here the guarded members are the only references; these raw pointers would dangle once
    // a content widget is deleted.
    m_args.child = nullptr;
    m_args.hoverWidget = nullptr;
    applyFixedSize();
    // Sets the first visibility and geometry, as no hover event has come yet.
    hoverChanged();
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

void HoverColorWidget::adopt(QWidget *widget)
{
    if (widget) {
        widget->setParent(this);
    }
}

void HoverColorWidget::applyFixedSize()
{
    // The given width and height measure the painted box, so margins are added: width 100 with
    // margins of 4 at both ends fixes the widget at 108.
    const double marginW = m_args.margin.horizontal();
    const double marginH = m_args.margin.vertical();
    if (m_args.width) {
        setFixedWidth(qRound(*m_args.width + marginW));
    }
    if (m_args.height) {
        setFixedHeight(qRound(*m_args.height + marginH));
    }
}

void HoverColorWidget::setNormalColor(const QColor &color)
{
    m_args.normalColor = color;
    update();
}

void HoverColorWidget::setHoverColor(const QColor &color)
{
    m_args.hoverColor = color;
    update();
}

void HoverColorWidget::setChild(QWidget *child)
{
    if (child == m_child) {
        return;
    }
    delete m_child;
    adopt(child);
    m_child = child;
    // Reparenting hides a widget, so the new content must be shown or kept hidden according to the
    // hover state.
    hoverChanged();
    updateGeometry();
}

void HoverColorWidget::setHoverWidget(QWidget *hoverWidget)
{
    if (hoverWidget == m_hoverWidget) {
        return;
    }
    delete m_hoverWidget;
    adopt(hoverWidget);
    m_hoverWidget = hoverWidget;
    // No updateGeometry() is needed, since sizeHint() does not count the hover widget.
    hoverChanged();
}

QWidget *HoverColorWidget::shownContent() const
{
    if (isHovered() && m_hoverWidget) {
        return m_hoverWidget;
    }
    return m_child;
}

QColor HoverColorWidget::currentBackground() const
{
    return isHovered() ? m_args.hoverColor : m_args.normalColor;
}

std::optional<HoverBorder> HoverColorWidget::effectiveBorder() const
{
    if (m_args.border) {
        return m_args.border;
    }
    if (m_args.bottomLine) {
        return HoverBorder{CurrentTheme::data().dividerColor, 1, Qt::BottomEdge};
    }
    return std::nullopt;
}

QRectF HoverColorWidget::boxRect() const
{
    return m_args.margin.deflate(QRectF(rect()), isRightToLeft());
}

QSize HoverColorWidget::sizeHint() const
{
    // Only the normal child is measured, so the box keeps its size when the content swaps. A given
    // width or height replaces content plus padding on that axis.
    QSizeF content;
    if (m_child) {
        content = m_child->sizeHint();
    }
    const double width = m_args.width.value_or(content.width() + m_args.padding.horizontal());
    const double height = m_args.height.value_or(content.height() + m_args.padding.vertical());
    return QSize(qCeil(width + m_args.margin.horizontal()), qCeil(height + m_args.margin.vertical()));
}

void HoverColorWidget::hoverChanged()
{
    QWidget *shown = shownContent();
    for (QWidget *content : {m_child.data(), m_hoverWidget.data()}) {
        if (content) {
            content->setVisible(content == shown);
        }
    }
    placeContent();
}

void HoverColorWidget::placeContent()
{
    const QRectF area = m_args.padding.deflate(boxRect(), isRightToLeft());
    for (QWidget *content : {m_child.data(), m_hoverWidget.data()}) {
        if (!content) {
            continue;
        }
        if (!m_args.alignment) {
            // Rounds outward, so fractional insets do not cut the content short.
            content->setGeometry(area.toAlignedRect());
            continue;
        }
        QSize size = content->sizeHint().boundedTo(area.size().toSize());
        // An invalid hint, or padding larger than the box, gives negative sizes; they are raised
        // to 0.
        size = size.expandedTo(QSize(0, 0));
        content->setGeometry(QStyle::alignedRect(layoutDirection(), m_args.alignment, size, area.toRect()));
    }
}

void HoverColorWidget::resizeEvent(QResizeEvent *event)
{
    HoverWidget::resizeEvent(event);
    placeContent();
}

void HoverColorWidget::changeEvent(QEvent *event)
{
    HoverWidget::changeEvent(event);
    // A direction change swaps the start and end insets and mirrors the alignment without any
    // resize event.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeContent();
    }
}

void HoverColorWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box = boxRect();
    painter.fillRect(box, currentBackground());
    const std::optional<HoverBorder> border = effectiveBorder();
    if (!border || border->width <= 0) {
        return;
    }
    const double w = border->width;
    // Strips lie inside the box and over its background. They take no room from the content, so
    // padding must leave space for them.
    const auto edge = [&](Qt::Edge side, const QRectF &strip) {
        if (border->sides.testFlag(side)) {
            painter.fillRect(strip, border->color);
        }
    };
    edge(Qt::TopEdge, QRectF(box.left(), box.top(), box.width(), w));
    edge(Qt::BottomEdge, QRectF(box.left(), box.bottom() - w, box.width(), w));
    edge(Qt::LeftEdge, QRectF(box.left(), box.top(), w, box.height()));
    edge(Qt::RightEdge, QRectF(box.right() - w, box.top(), w, box.height()));
}
