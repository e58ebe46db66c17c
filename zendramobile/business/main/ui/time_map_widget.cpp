/*
 * Draws a map with one dot per city and turns a left press and release on the same dot into a
 * choice of time zone. The city table and its selected marks live in BottomStatusBarViewModel, not
 * in the widget: the constructor and a tap mark a zone there, and painting reads the marks back.
 * Painting and hit testing both take their places from dotRect, so they agree. Theme and language
 * changes only need a repaint, since colours and texts are looked up while drawing.
 */
#include "business/main/ui/time_map_widget.h"

#include "business/main/bottom_status_bar_view_model.h"
#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/time_utils.h"
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/colors/status_bar_colors.h"
#include "res/current_theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

const QString kMapImage = QStringLiteral("assets/images/desktop_images/bottom_timezone_image.png");

TextStyle labelStyle()
{
    return CurrentTheme::data()
        .textTheme.titleSmall.value_or(TextStyle())
        .withFontFamily(AppFonts::robotoRegular);
}

} // namespace

TimeMapWidget::TimeMapWidget(const std::optional<TimeMapModel> &chosen, ChooseCallback onChoose,
                             QWidget *parent)
    : QWidget(parent)
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("timeMap"));
    // The map's places are geographic, not reading order.
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(sizeHint());
    // Without a chosen city the marks in the shared table stay as they are.
    if (chosen) {
        BottomStatusBarViewModel::markTimeZone(chosen->timeZone);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    connect(&Message::instance(), &Message::languageChanged, this, qOverload<>(&QWidget::update));
}

QRectF TimeMapWidget::dotRect(int index)
{
    // The index must lie within the table. A city at left 100, top 50 gets the 12 by 12 box at
    // (147, 70), as table positions count from the map image's corner, not the widget's.
    const TimeMapModel &city = BottomStatusBarViewModel::timeMapModels().at(index);
    return QRectF(kInsetX + city.left, kInsetY + city.top, kDotSize, kDotSize);
}

QString TimeMapWidget::labelText(const TimeMapModel &city)
{
    if (!city.selected) {
        return {};
    }
    const QDateTime local =
        TimeUtils::getLocalDateTime(AppClock::current().currentDateTimeUtc(), city.timeZone);
    return Message::text(city.name) + QLatin1Char('\n') +
           TimeUtils::getFormatDate(local, QStringLiteral("HH:mm")) + QLatin1Char(' ') + city.timeZoneShort;
}

QPointF TimeMapWidget::labelOffset(const QSizeF &labelSize)
{
    // An alignment of -1 puts the left or top edges together, 0 the centres. A 60 by 30 label
    // gives x = -24 * -0.6 = 14.4 and y = -9 * 0.2 = -1.8: it starts 2.4 right of the dot's box
    // and slightly above its top.
    return QPointF((kDotSize - labelSize.width()) / 2 * (1 - 1.6),
                   (kDotSize - labelSize.height()) / 2 * (1 - 0.8));
}

void TimeMapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(rect(), theme.cardColor);
    AssetImage::paint(painter, QRectF(kInsetX, kInsetY, kWidth - 2 * kInsetX, kHeight - 2 * kInsetY),
                      kMapImage);

    const QList<TimeMapModel> &cities = BottomStatusBarViewModel::timeMapModels();
    for (int i = 0; i < cities.size(); ++i) {
        const QRectF dot = dotRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cities[i].selected ? StatusBarColors::selectedCityDot() : theme.primaryColor);
        painter.drawEllipse(dot);
    }
    // Labels last, so no dot covers one.
    const TextStyle style = labelStyle();
    painter.setFont(style.font(font()));
    painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
    const QFontMetricsF metrics(painter.font());
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LeftToRight);
    for (int i = 0; i < cities.size(); ++i) {
        const QString text = labelText(cities[i]);
        if (text.isEmpty()) {
            continue;
        }
        // The size covers both lines of the label, because without a single-line flag the line
        // break counts.
        const QSizeF size = metrics.size(0, text);
        const QRectF box(dotRect(i).topLeft() + labelOffset(size), size);
        painter.drawText(box, text, option);
    }
}

int TimeMapWidget::dotAt(const QPointF &point) const
{
    const QList<TimeMapModel> &cities = BottomStatusBarViewModel::timeMapModels();
    for (int i = 0; i < cities.size(); ++i) {
        // The whole square box counts as a hit, corners outside the drawn circle included; where
        // boxes overlap, the first city in the table wins.
        if (dotRect(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void TimeMapWidget::mousePressEvent(QMouseEvent *event)
{
    // Presses on the map are its own: they never close it.
    event->accept();
    // Another button stores -1, so its release chooses nothing.
    m_pressedDot = event->button() == Qt::LeftButton ? dotAt(event->position()) : -1;
}

void TimeMapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const int pressed = m_pressedDot;
    m_pressedDot = -1;
    // Sliding off the pressed dot before the release cancels the choice.
    if (pressed < 0 || dotAt(event->position()) != pressed) {
        return;
    }
    BottomStatusBarViewModel::markTimeZone(BottomStatusBarViewModel::timeMapModels().at(pressed).timeZone);
    // Copied after the marking, so the callback gets the entry as it stands then, independent of
    // later changes to the table.
    const TimeMapModel city = BottomStatusBarViewModel::timeMapModels().at(pressed);
    update();
    if (m_onChoose) {
        m_onChoose(city);
    }
}
