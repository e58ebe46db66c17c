/*
 * Draws a themed drop-down list of entries, each row with its own delete icon, and forwards taps,
 * deletions and hovering to the handlers. setEntries() leads to rebuildRows(), which creates the
 * widgets and ends in restyle() for colours, fonts and images. A theme change needs only
 * restyle(), but a change of layout direction rebuilds the rows. m_rows and m_deleteIcons run in
 * parallel, and restyle() relies on equal indexes.
 */
#include "business/sign/ui/sign_autofill_list.h"

#include "business/common/sign_widgets/sign_views.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

SignAutofillList::SignAutofillList(Handlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
{
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    // Inside the 1-wide border.
    layout->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and the rows box paint no background, so the rounded card drawn in
    // paintEvent() shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsBox = new QWidget;
    m_rowsBox->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, kSpacer, 0, kSpacer);
    rows->setSpacing(0);
    m_scroll->setWidget(m_rowsBox);
    layout->addWidget(m_scroll);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignAutofillList::restyle);
}

// Full height if content and reserve both fit, otherwise what is left after the reserve, but not
// under kMinimumHeight. With content 200 and reserve 50, 250 available gives 200, and 230 gives
// 180 if the minimum allows it. The final min keeps a short list from growing past its content.
int SignAutofillList::listHeight(int entries, double availableHeight, int reserve)
{
    // Must match the layouts built in the constructor: a kSpacer above and below the rows, plus
    // the 1-wide border on each side.
    const int content = entries * kRowHeight + 2 * (kSpacer + 1);
    if (availableHeight >= content + reserve) {
        return content;
    }
    const int squeezed = std::max(int(availableHeight) - reserve, kMinimumHeight);
    return std::min(squeezed, content);
}

void SignAutofillList::setEntries(const QStringList &entries)
{
    // Unchanged entries keep their widgets, and with them the hover state and scroll position.
    if (entries == m_entries && !m_rows.isEmpty()) {
        return;
    }
    m_entries = entries;
    rebuildRows();
}

void SignAutofillList::rebuildRows()
{
    auto *layout = static_cast<QVBoxLayout *>(m_rowsBox->layout());
    for (HoverColorWidget *row : std::as_const(m_rows)) {
        layout->removeWidget(row);
        row->hide();
        // A rebuild can be started from a tap on one of these rows, so deletion waits for the
        // event loop. Until then the row is out of the layout but still a child, hence hide().
        row->deleteLater();
    }
    m_rows.clear();
    m_deleteIcons.clear();
    const QPointer<SignAutofillList> guard(this);
    for (const QString &entry : std::as_const(m_entries)) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(kTextInset, 0, kIconEndGap, 0);
        row->setSpacing(kIconEndGap);
        QLabel *text = SignViews::plainLabel(entry, TextStyle(), content);
        text->setObjectName(QStringLiteral("autofillEntryText"));
        // The alignment is fixed when the row is built, which is why changeEvent() has to rebuild
        // on a direction change.
        text->setAlignment(SignViews::startAlignment(this) | Qt::AlignVCenter);
        row->addWidget(text, 1);
        HoverIconWidgetArgs icon;
        icon.imageSize = QSizeF(kIconSize, kIconSize);
        icon.onTap = [guard, entry] {
            if (guard && guard->m_handlers.onDelete) {
                // The handler is copied first because it may destroy the list, and m_handlers with
                // it, while it is still running. The row tap below does the same.
                const auto onDelete = guard->m_handlers.onDelete;
                onDelete(entry);
            }
        };
        auto *deleteIcon = new HoverIconWidget(icon, content);
        deleteIcon->setCursor(Qt::PointingHandCursor);
        row->addWidget(deleteIcon, 0, Qt::AlignVCenter);
        HoverColorWidgetArgs args;
        args.child = content;
        args.height = kRowHeight;
        args.onTap = [guard, entry] {
            if (guard && guard->m_handlers.onTap) {
                const auto onTap = guard->m_handlers.onTap;
                onTap(entry);
            }
        };
        auto *hover = new HoverColorWidget(std::move(args), m_rowsBox);
        hover->setCursor(Qt::PointingHandCursor);
        layout->addWidget(hover);
        m_rows.append(hover);
        m_deleteIcons.append(deleteIcon);
    }
    // Labels were made with an empty style and icons without image paths, so new rows get their
    // look only here.
    restyle();
}

void SignAutofillList::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style =
        SignViews::primaryRole(theme.primaryTextTheme.displayMedium).withFontFamily(AppFonts::robotoRegular);
    // In the dark theme this ends in "common_close_dark.png", otherwise in
    // "common_close_light.png"; the hover image takes its suffix from hoverMode().
    const QString icon = DesktopImages::folder + QStringLiteral("common_close_") +
                         (CurrentTheme::isDark() ? QStringLiteral("dark") : QStringLiteral("light")) +
                         QStringLiteral(".png");
    const QString hoverIcon = DesktopImages::folder + QStringLiteral("common_close_") +
                              DesktopImages::hoverMode() + QStringLiteral(".png");
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->setNormalColor(Qt::transparent);
        m_rows.at(i)->setHoverColor(theme.hoverColor);
        if (auto *text = m_rows.at(i)->findChild<QLabel *>(QStringLiteral("autofillEntryText"))) {
            SignViews::applyStyle(text, style);
        }
        m_deleteIcons.at(i)->setImagePaths(icon, hoverIcon);
    }
    update();
}

void SignAutofillList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    QPainterPath box;
    // The half-pixel inset puts the 1-wide pen exactly on the outer pixels: at width 100 the line
    // runs at 0.5 and 99.5, covering 0 to 1 and 99 to 100. Without it, half the border would be
    // clipped.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(box, theme.cardColor);
    painter.setPen(QPen(theme.shadowColor, 1));
    painter.drawPath(box);
}

void SignAutofillList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange && !m_rows.isEmpty()) {
        rebuildRows();
    }
    QWidget::changeEvent(event);
}

// Reports that the pointer is over the list, with leaveEvent() as its counterpart; the owner
// learns of hovering only through this handler.
void SignAutofillList::enterEvent(QEnterEvent *event)
{
    if (m_handlers.onHoverChanged) {
        m_handlers.onHoverChanged(true);
    }
    QWidget::enterEvent(event);
}

void SignAutofillList::leaveEvent(QEvent *event)
{
    if (m_handlers.onHoverChanged) {
        m_handlers.onHoverChanged(false);
    }
    QWidget::leaveEvent(event);
}
