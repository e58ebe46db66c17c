/*
 * Places a fixed-width frame, with a tab row over a stack of pages, inside a larger widget.
 * setTabs() has to come first: until m_pages exists selectTab() does nothing and setPage() deletes
 * what it is given. Drags caught by eventFilter() go to panBy(), the one place that clamps the
 * position and moves the frame; relayout() and resizeEvent() call it with a zero distance for just
 * that. The border is painted by this widget and not by the frame, so a move or a flash must call
 * update() here.
 */
#include "ui_kit/widgets/movable_tab_panel.h"

#include "core/languages/message_utils.h"
#include "res/colors/place_order_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/zd_color.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

QWidget *MovableTabPanel::separator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget paints its Window colour only with this on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, CurrentTheme::data().dividerColor);
    line->setPalette(palette);
    return line;
}

MovableTabPanel::MovableTabPanel(const QString &frameName, const QString &closeName, QWidget *parent)
    : QWidget(parent)
    , m_closeName(closeName)
    , m_frame(new QWidget(this))
    , m_column(new QVBoxLayout(m_frame))
{
    m_frame->setObjectName(frameName);
    m_frame->installEventFilter(this);
    // paintEvent() draws the border and the thin line in the outer 5.5 px of the frame; this 6 px
    // margin keeps the children off them.
    m_column->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    m_column->setSpacing(0);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        refreshTabs();
        update();
    });
}

void MovableTabPanel::setTabs(QStringList titles, int selected)
{
    // m_pages marks the tabs as built, so a second call is ignored.
    if (m_pages) {
        return;
    }
    m_titles = std::move(titles);
    // With three titles a selected of 5 becomes 2. The inner max keeps the upper bound at 0 for an
    // empty list, as std::clamp needs bounds in order.
    m_selected = std::clamp(selected, 0, std::max(0, int(m_titles.size()) - 1));
    auto *tabRow = new QWidget(m_frame);
    tabRow->setFixedHeight(int(kTabRowHeight));
    auto *row = new QHBoxLayout(tabRow);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(16);
    for (int i = 0; i < m_titles.size(); ++i) {
        auto *tab = new HoverWidget(tabRow);
        tab->setObjectName(m_titles.at(i));
        tab->setCursor(Qt::PointingHandCursor);
        auto *tabColumn = new QVBoxLayout(tab);
        tabColumn->setContentsMargins(0, 0, 0, 0);
        tabColumn->setSpacing(0);
        tabColumn->addStretch(1);
        auto *label = new QLabel(Message::text(m_titles.at(i)), tab);
        label->setAlignment(Qt::AlignCenter);
        tabColumn->addWidget(label);
        tabColumn->addSpacing(8);
        auto *line = new QWidget(tab);
        line->setFixedHeight(4);
        line->setAutoFillBackground(true);
        tabColumn->addWidget(line);
        // selectTab() is virtual, so a tap runs a subclass's override.
        tab->setOnTap([this, i] { selectTab(i); });
        m_tabLabels.append(label);
        m_tabLines.append(line);
        row->addWidget(tab);
    }
    row->addStretch(1);
    auto *close = new HoverImageWidget({DesktopImages::commonClose(), 20, 20, false, std::nullopt,
                                        [this] {
                                            closePanel();
                                        }},
                                       tabRow);
    close->setObjectName(m_closeName);
    row->addWidget(close);
    // The tabs and the close icon read their names in the language on show.
    const auto rename = [this, close] {
        for (int i = 0; i < m_tabLabels.size(); ++i) {
            m_tabLabels.at(i)->setText(Message::text(m_titles.at(i)));
            m_tabLabels.at(i)->parentWidget()->setAccessibleName(m_tabLabels.at(i)->text());
        }
        close->setAccessibleName(Message::text(QStringLiteral("window_close")));
    };
    rename();
    // The close icon is the context object, so the connection ends with the icon that rename has
    // captured.
    connect(&Message::instance(), &Message::languageChanged, close, rename);
    m_column->addWidget(tabRow);
    m_column->addWidget(separator(m_frame));
    m_column->addWidget(separator(m_frame));
    m_pages = new QStackedWidget(m_frame);
    for (int i = 0; i < m_titles.size(); ++i) {
        // One empty page per title makes the stack's index equal to the tab's, which selectTab()
        // and setPage() rely on.
        m_pages->addWidget(new QWidget(m_pages));
    }
    m_column->addWidget(m_pages, 1);
    // Set directly and not through selectTab(), so an override does not run for the first tab.
    m_pages->setCurrentIndex(m_selected);
    refreshTabs();
}

void MovableTabPanel::selectTab(int index)
{
    if (!m_pages || index < 0 || index >= m_titles.size()) {
        return;
    }
    m_selected = index;
    m_pages->setCurrentIndex(index);
    refreshTabs();
}

void MovableTabPanel::setPage(int index, QWidget *page)
{
    if (!m_pages || index < 0 || index >= m_titles.size() || !page) {
        // The page is taken over even when it is refused, so the caller must not use it after a
        // call with a bad index.
        delete page;
        return;
    }
    QWidget *old = m_pages->widget(index);
    // The new page pushes the old one to index + 1, and removing that closes the gap. Replacing
    // tab 1 in A, B, C gives A, N, B, C and then A, N, C, so the other tabs keep their pages.
    m_pages->insertWidget(index, page);
    if (old) {
        m_pages->removeWidget(old);
        // Removing a widget from the stack does not delete it; the delayed delete lets the old
        // page's own handler make this call.
        old->deleteLater();
    }
    // The insertion and removal can change the stack's current page, so the selected tab is put
    // back.
    m_pages->setCurrentIndex(m_selected);
}

QWidget *MovableTabPanel::page(int index) const
{
    return m_pages ? m_pages->widget(index) : nullptr;
}

void MovableTabPanel::setContentHeight(double height)
{
    m_contentHeight = std::max(0.0, height);
    relayout();
}

void MovableTabPanel::refreshTabs()
{
    const ThemeData &theme = CurrentTheme::data();
    for (int i = 0; i < m_tabLabels.size(); ++i) {
        const bool selected = i == m_selected;
        TextStyle style = selected ? theme.primaryTextTheme.displayLarge.value_or(TextStyle{})
                                   : theme.primaryTextTheme.labelLarge.value_or(TextStyle{})
                                         .withColor(ZDColor::otherSecondTextColor());
        style.fontSize = 15;
        style.fontFamily = QStringLiteral("Roboto_Regular");
        QLabel *label = m_tabLabels.at(i);
        label->setFont(style.font(font()));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, style.colorOr(theme.palette().color(QPalette::WindowText)));
        label->setPalette(palette);
        QPalette line = m_tabLines.at(i)->palette();
        // The line turns transparent instead of hidden: it keeps its 4 px in the layout, and the
        // label does not shift when the selection changes.
        line.setColor(QPalette::Window, selected ? theme.primaryColor : QColor(Qt::transparent));
        m_tabLines.at(i)->setPalette(line);
    }
}

void MovableTabPanel::relayout()
{
    // The first place needs a visible widget with a width; until then m_placed stays false and the
    // next show or resize tries again. In a window 1200 px wide x becomes (1200 - 400) / 2 = 400.
    if (!m_placed && isVisible() && width() > 0) {
        m_position = QPointF((width() - kPanelWidth) / 2, 56);
        m_placed = true;
    }
    // The chrome is the 48 px tab row, two separators of 1 px and two margins of 6 px, 62 in all,
    // so content 300 px high gives a frame of 362.
    m_frame->setFixedSize(int(kPanelWidth), int(m_contentHeight + kChromeHeight));
    panBy(QPointF(0, 0));
}

void MovableTabPanel::panBy(const QPointF &delta)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Never below 0, so the clamp stays valid in a window smaller than the frame; the panel then
    // stays at 0 and runs over the far edge.
    const double maxX = std::max(0.0, width() - kPanelWidth);
    const double maxY = std::max(0.0, height() - double(m_frame->height()));
    // x counts from the right edge in a right-to-left layout, so a drag to the right lowers it. In
    // 1000 px with x at 100 the frame's left is 1000 - 400 - 100 = 500; dragging 10 px right makes
    // x 90 and the left 510.
    m_position.setX(std::clamp(m_position.x() + (rtl ? -delta.x() : delta.x()), 0.0, maxX));
    m_position.setY(std::clamp(m_position.y() + delta.y(), 0.0, maxY));
    const double x = rtl ? width() - kPanelWidth - m_position.x() : m_position.x();
    m_frame->move(QPoint(int(std::max(0.0, x)), int(m_position.y())));
    update();
}

void MovableTabPanel::flash()
{
    // Presses during a flash do not lengthen it.
    if (m_highlight) {
        return;
    }
    m_highlight = true;
    update();
    // With this as context the timer's call is dropped if the panel is destroyed first.
    QTimer::singleShot(50, this, [this] {
        m_highlight = false;
        update();
    });
}

void MovableTabPanel::keyPressEvent(QKeyEvent *event)
{
    // Repeats of a held Escape go to the base class; only a fresh press closes the panel.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        closePanel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MovableTabPanel::closePanel()
{
    if (m_closing) {
        return;
    }
    // Set before the signal, so a slot that calls closePanel() again returns at once and closing()
    // is emitted only once.
    m_closing = true;
    Q_EMIT closing();
    // The nearest overlay layer above is closed. With none the panel hides and deletes itself, so
    // it must then live on the heap.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(widget)) {
            layer->close();
            return;
        }
    }
    hide();
    deleteLater();
}

void MovableTabPanel::mousePressEvent(QMouseEvent *event)
{
    // Accepted wherever it falls, so the press does not go on to the parent widgets.
    event->accept();
    if (!m_frame->geometry().contains(event->position().toPoint())) {
        flash();
    }
}

void MovableTabPanel::showEvent(QShowEvent *)
{
    if (!m_placed) {
        relayout();
    }
}

void MovableTabPanel::resizeEvent(QResizeEvent *)
{
    if (!m_placed) {
        relayout();
        return;
    }
    // Pulled back when the window got smaller.
    m_position.setX(std::min(m_position.x(), std::max(0.0, width() - 120.0)));
    m_position.setY(std::min(m_position.y(), std::max(0.0, height() - 120.0)));
    // Applies the tighter limit for x: in a window 1000 px wide the step above allows up to 880,
    // this one 600.
    panBy(QPointF(0, 0));
}

bool MovableTabPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global positions, because the frame moves under the pointer and local ones would
            // shift with it.
            m_dragFrom = static_cast<QMouseEvent *>(event)->globalPosition();
            // Consumed, so a press on the frame does not go on to mousePressEvent().
            return true;
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_dragFrom) {
                const QPointF delta = mouse->globalPosition() - *m_dragFrom;
                // The start moves along with the pointer, so each distance is only the step since
                // the last event.
                m_dragFrom = mouse->globalPosition();
                panBy(delta);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_dragFrom.reset();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MovableTabPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    const QRectF outer = QRectF(m_frame->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Saved so that the opacity applies to the border alone, not to the fill and line drawn after
    // it.
    painter.save();
    painter.setOpacity(m_highlight ? 1.0 : 0.6);
    painter.setPen(QPen(m_highlight ? theme.primaryColor : PlaceOrderColors::panelFrame(theme.isDark()), 5));
    painter.setBrush(Qt::NoBrush);
    // A pen paints half its width to each side of the path. For a frame from 0 to 400 the path
    // runs from 3 to 397, so the 5 px stroke begins at 0.5 and stays inside the frame.
    painter.drawRoundedRect(outer.adjusted(2.5, 2.5, -2.5, -2.5), 5, 5);
    painter.restore();
    const QRectF inner = QRectF(m_frame->geometry()).adjusted(5, 5, -5, -5);
    painter.fillRect(inner, theme.scaffoldColor);
    QColor line = theme.shadowColor;
    if (m_highlight) {
        // A flash inverts the line and keeps its alpha: a channel of 10 becomes 245.
        line = QColor(255 - line.red(), 255 - line.green(), 255 - line.blue(), line.alpha());
    }
    painter.setPen(QPen(line, 1));
    painter.drawRect(inner);
}
