#include "business/main/ui/user_setting_widget.h"

#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/colors/title_bar_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/zd_color.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

TextStyle rowTextStyle()
{
    return CurrentTheme::data()
        .textTheme.titleSmall.value_or(TextStyle())
        .withFontFamily(AppFonts::robotoRegular);
}

} // namespace

UserSettingWidget::UserSettingWidget(QList<SettingWidgetData> rows, QWidget *parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("userSettingMenu"));
    m_viewState.build();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *row = new UserSettingRowView(this, i);
        m_rowViews.append(row);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_viewState.build();
        updateGeometry();
        update();
    });
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        updateGeometry();
        placeRows();
    });
    resize(sizeHint());
    placeRows();
}

UserSettingRowView *UserSettingWidget::rowView(const QString &title) const
{
    for (UserSettingRowView *row : m_rowViews) {
        if (row->data().title == title) {
            return row;
        }
    }
    return nullptr;
}

QSize UserSettingWidget::sizeHint() const
{
    double width = kMinWidth;
    for (const UserSettingRowView *row : m_rowViews) {
        width = std::max<double>(width, row->sizeHint().width());
    }
    return QSize(qCeil(width), qCeil(kRowHeight * m_rows.size()));
}

void UserSettingWidget::placeRows()
{
    for (int i = 0; i < m_rowViews.size(); ++i) {
        m_rowViews[i]->setGeometry(0, int(i * kRowHeight), width(), int(kRowHeight));
    }
}

void UserSettingWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

void UserSettingWidget::onRowEntered(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    m_hoveredTitle = m_rows[index].title;
    // The hover action may rebuild the menus around this one.
    const std::function<void()> onHover = m_rows[index].onHover;
    if (onHover) {
        onHover();
    }
    for (UserSettingRowView *row : std::as_const(m_rowViews)) {
        row->update();
    }
}

void UserSettingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), TitleBarColors::menuBackground());
}

// ---- row ------------------------------------------------------------------------

UserSettingRowView::UserSettingRowView(UserSettingWidget *menu, int index)
    : HoverWidget(menu)
    , m_menu(menu)
    , m_index(index)
{
    setObjectName(QStringLiteral("userSettingRow"));
    setOnTap([this] {
        const std::function<void()> onTap = data().onTap;
        if (onTap) {
            onTap();
        }
    });
}

const SettingWidgetData &UserSettingRowView::data() const
{
    return m_menu->m_rows.at(m_index);
}

QString UserSettingRowView::text() const
{
    // A title that is no key (a language's own name) comes back unchanged.
    return Message::text(data().title);
}

bool UserSettingRowView::isHighlighted() const
{
    return m_menu->hoveredTitle() == data().title;
}

double UserSettingRowView::textStart() const
{
    if (!data().singleChoice) {
        return UserSettingWidget::kInset;
    }
    return UserSettingWidget::kInset + (data().selected
                                            ? UserSettingWidget::kRadioSize + UserSettingWidget::kInset
                                            : UserSettingWidget::kBlankWidth);
}

QSize UserSettingRowView::sizeHint() const
{
    const QFontMetricsF metrics(rowTextStyle().font(font()));
    return QSize(qCeil(textStart() + metrics.horizontalAdvance(text()) + UserSettingWidget::kInset),
                 qCeil(UserSettingWidget::kRowHeight));
}

void UserSettingRowView::hoverChanged()
{
    if (isHovered()) {
        m_menu->onRowEntered(m_index);
    }
}

void UserSettingRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isHighlighted()) {
        painter.fillRect(rect(), ZDColor::expandListHoverColor());
    }
    const double inset = UserSettingWidget::kInset;
    if (data().singleChoice && data().selected) {
        const double size = UserSettingWidget::kRadioSize;
        AssetImageOptions options;
        options.mirrored = isRightToLeft();
        AssetImage::paint(painter, RtlGeometry::rect(this, QRectF(inset, (height() - size) / 2, size, size)),
                          DesktopImages::commonRadioSelect(), options);
    }
    const TextStyle style = rowTextStyle();
    painter.setFont(style.font(font()));
    painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
    const double start = textStart();
    const QRectF textBox = RtlGeometry::rect(
        this, QRectF(start, inset, std::max(0.0, width() - start - inset), height() - 2 * inset));
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading, text());
}
