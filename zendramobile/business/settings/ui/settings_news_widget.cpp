/*
 * Builds a labelled slider, and a settings panel that puts one on-off row and two such sliders
 * over a shared view model. A press on the thumb, the pointer's moves and the release go from the
 * track to the slider's dragStart(), dragUpdate() and dragEnd(); the slider holds offset and
 * value, and the track reads the offset back when it paints. At the end of a drag the slider calls
 * its owner, which marks the news settings changed, writes the number to the model and sets the
 * slider again. The model's changed signal brings values the other way, to sliders that are not
 * being dragged.
 */
#include "business/settings/ui/settings_news_widget.h"

#include "business/settings/settings_view_model.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/message_utils.h"
#include "res/colors/settings_colors.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSide = 16;
constexpr int kRadioSide = 18;
constexpr int kSliderGap = 32;
constexpr int kLineGap = 8;
constexpr double kSmallSize = 13;
constexpr double kTrackLine = 2;

TextStyle smallStyle()
{
    // A theme without labelMedium gives a default TextStyle; the size is 13 either way.
    return CurrentTheme::data().textTheme.labelMedium.value_or(TextStyle()).withFontSize(kSmallSize);
}

// The track area: the line and the thumb. A press on the thumb starts a
// drag; presses elsewhere on the track do nothing.
class SliderTrack : public QWidget
{
public:
    explicit SliderTrack(SettingsDragWidget *slider)
        : QWidget(slider)
        , m_slider(slider)
    {
        setObjectName(QStringLiteral("settingsSliderTrack"));
        setFixedSize(SettingsDragWidget::kTrackWidth, SettingsDragWidget::kTrackHeight);
    }

    // The thumb's square in this widget's coordinates. The offset counts from the start edge, 0 to
    // 300, so at the far end the 30-pixel thumb just reaches the track's full width of 330.
    // Painting and hit testing share this, and so agree on where the thumb is.
    QRectF thumbRect() const
    {
        return RtlGeometry::rect(
            this, QRectF(m_slider->offset(), 0, SettingsDragWidget::kThumb, SettingsDragWidget::kThumb));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double half = SettingsDragWidget::kThumb / 2.0;
        // The line covers only the path of the thumb's centre: from x = 15, 300 long, at y = (30 -
        // 2) / 2 = 14.
        painter.fillRect(QRectF(half, (height() - kTrackLine) / 2, width() - 2 * half, kTrackLine),
                         SettingsColors::sliderTrack());
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsColors::sliderThumb());
        // Drawn one pixel inside the square, 28 across, while a press counts anywhere in the full
        // 30 by 30.
        painter.drawEllipse(thumbRect().adjusted(1, 1, -1, -1));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Taken either way, so a press on the track never drags the window.
        event->accept();
        if (event->button() == Qt::LeftButton && thumbRect().contains(event->position())) {
            // Setting this is what starts a drag: moves and releases are ignored while it is
            // empty.
            m_lastX = event->globalPosition().x();
            m_slider->dragStart();
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_lastX) {
            return;
        }
        const double x = event->globalPosition().x();
        // Along the start-to-end direction: mirrored in right-to-left layout,
        // so the thumb follows the pointer.
        const double delta = RtlGeometry::isRtl(this) ? *m_lastX - x : x - *m_lastX;
        // Each move passes on only the distance since the last one, so the stored position must
        // advance every time.
        m_lastX = x;
        m_slider->dragUpdate(delta);
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_lastX) {
            // Cleared before dragEnd(), which calls out to the owner, so the drag is already over
            // here when that code runs.
            m_lastX.reset();
            m_slider->dragEnd();
        }
    }

private:
    // Also this widget's parent, so it is not owned here.
    SettingsDragWidget *m_slider;
    std::optional<double> m_lastX;
};

} // namespace

SettingsDragWidget::SettingsDragWidget(SettingsDragWidgetArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SettingsPanelStyle::label(m_args.title, SettingsPanelStyle::displayMedium()), 0,
                      Qt::AlignLeading);
    column->addSpacing(kLineGap);
    column->addWidget(SettingsPanelStyle::label(m_args.tips, smallStyle()), 0, Qt::AlignLeading);
    column->addSpacing(kLineGap);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(SettingsPanelStyle::label(m_args.startText, smallStyle()));
    row->addSpacing(kWordGap);
    m_track = new SliderTrack(this);
    row->addWidget(m_track);
    row->addSpacing(kWordGap);
    row->addWidget(SettingsPanelStyle::label(m_args.endText, smallStyle()));
    row->addStretch(1);
    column->addLayout(row);
    m_valueLabel = SettingsPanelStyle::label(QString(), TextStyle());
    m_valueLabel->setObjectName(QStringLiteral("settingsSliderValue"));
    column->addWidget(m_valueLabel, 0, Qt::AlignLeading);
    // Comes last because showValue() writes to the value label and repaints the track, so both
    // must exist.
    setValue(m_args.value);
}

// Turns an offset into a value by rounding up. With a maximum of 10 a step is 30 pixels: offset 60
// gives 2, offset 61 gives 2.03 and so 3, and offset 0 gives 0, raised to the minimum. There is no
// upper limit here; dragUpdate() keeps the offset within 300, which keeps the steps within the
// maximum.
int SettingsDragWidget::valueAt(double offset) const
{
    // A part of a step counts as a whole step; a hair of rounding does not.
    const double steps = offset / kTravel * m_args.maxValue;
    return std::max(m_args.minValue, int(std::ceil(steps - 1e-9)));
}

// The inverse of valueAt() for whole values: with a maximum of 80 a step is 3.75 pixels, so 40
// sits at 150. A value below zero or above the maximum puts the thumb at the nearer end.
double SettingsDragWidget::offsetOf(int value) const
{
    // Avoids a division by zero; the thumb then rests at the start.
    if (m_args.maxValue <= 0) {
        return 0;
    }
    return std::clamp(double(value) * kTravel / m_args.maxValue, 0.0, double(kTravel));
}

// Keeps the number as given and clamps only the offset, so the label shows exactly what the caller
// passed. It does not call onChanged, which lets the owner use it inside that callback without a
// loop.
void SettingsDragWidget::setValue(int value)
{
    m_value = value;
    m_offset = offsetOf(value);
    showValue();
}

QString SettingsDragWidget::valueText() const
{
    return QString::number(m_value) + m_args.unit;
}

// Refreshes all that depends on the drag state, the value or the offset, so a method that changes
// one of them must call this. The text is bodyMedium in its own size during a drag, and bodyLarge
// at 13 at rest.
void SettingsDragWidget::showValue()
{
    const TextThemeData &primary = CurrentTheme::data().primaryTextTheme;
    const TextStyle style = m_dragging ? primary.bodyMedium.value_or(TextStyle())
                                       : primary.bodyLarge.value_or(TextStyle()).withFontSize(kSmallSize);
    m_valueLabel->setText(valueText());
    m_valueLabel->setFont(style.font(font()));
    QPalette palette = m_valueLabel->palette();
    // A style without a colour falls back to this widget's own text colour, not the label's, whose
    // palette still holds the colour of the last call.
    palette.setColor(QPalette::WindowText, style.colorOr(this->palette().color(QPalette::WindowText)));
    m_valueLabel->setPalette(palette);
    m_track->update();
}

void SettingsDragWidget::dragStart()
{
    m_dragging = true;
    showValue();
}

void SettingsDragWidget::dragUpdate(double delta)
{
    // Movement past an end is dropped, not saved up: from 295 a move of 20 stops at 300, and 5
    // back gives 295 again.
    m_offset = std::clamp(m_offset + delta, 0.0, double(kTravel));
    m_value = valueAt(m_offset);
    showValue();
}

void SettingsDragWidget::dragEnd()
{
    // Ended before the owner is told, so a model signal raised from the callback finds
    // isDragging() false and may update this slider.
    m_dragging = false;
    showValue();
    // An empty callback is allowed. The value is reported even if the drag brought it back to
    // where it began.
    if (m_args.onChanged) {
        m_args.onChanged(m_value);
    }
}

SettingsNewsWidget::SettingsNewsWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("settingsNewsWidget"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading =
        SettingsPanelStyle::label(Message::text(QStringLiteral("settings_chart_title")),
                                  CurrentTheme::data().textTheme.labelMedium.value_or(TextStyle()));
    heading->setContentsMargins(kSide, 0, kSide, 0);
    column->addWidget(heading);
    // Without a model the panel is only its heading, and the row and slider pointers stay null.
    if (m_model) {
        // The callbacks hold the model weakly, so they neither prolong its life nor use it once it
        // is gone.
        const std::weak_ptr<SettingsViewModel> weak = m_model;
        column->addSpacing(kSide);
        m_news = settingsRadioRow(
            QStringLiteral("settings_news_show_update"),
            [weak] {
                auto m = weak.lock();
                return m && m->showNewsUpdate();
            },
            [weak](bool) {
                if (auto m = weak.lock()) {
                    m->setNewsChanged(true);
                    // The new state is the opposite of the model's; the callback's argument is
                    // ignored.
                    m->setShowNewsUpdate(!m->showNewsUpdate());
                }
            },
            m_model.get());
        auto *newsRow = new QHBoxLayout;
        newsRow->setContentsMargins(kRadioSide, 0, kRadioSide, 0);
        newsRow->addWidget(m_news);
        newsRow->addStretch(1);
        column->addLayout(newsRow);
        column->addSpacing(kSliderGap);

        SettingsDragWidgetArgs duration;
        duration.title = Message::text(QStringLiteral("settings_news_duration"));
        duration.tips = Message::text(QStringLiteral("settings_news_duration_tips"));
        duration.startText = Message::text(QStringLiteral("settings_news_short"));
        duration.endText = Message::text(QStringLiteral("settings_news_long"));
        // Ten steps of 30 pixels. The thumb can be dragged to offset 0, but that reads as 1, and
        // the setValue(1) that follows moves it to 30.
        duration.minValue = 1;
        duration.maxValue = 10;
        duration.unit = QStringLiteral(" ") + Message::text(QStringLiteral("settings_news_seconds"));
        duration.value = m_model->toastDuration();
        duration.onChanged = [this, weak](int value) {
            if (auto m = weak.lock()) {
                m->setNewsChanged(true);
                m->setToastDuration(value);
                m_duration->setValue(value); // built again with what it told
            }
        };
        SettingsDragWidgetArgs transparency;
        transparency.title = Message::text(QStringLiteral("settings_news_transparency"));
        transparency.tips = Message::text(QStringLiteral("settings_news_transparency_tips"));
        transparency.startText = Message::text(QStringLiteral("settings_news_duration_solid"));
        transparency.endText = Message::text(QStringLiteral("settings_news_duration_clear"));
        transparency.minValue = 0;
        // Eighty steps of 3.75 pixels; with a minimum of 0 the thumb may rest at the very start.
        transparency.maxValue = 80;
        transparency.unit =
            QStringLiteral("% ") + Message::text(QStringLiteral("settings_news_transparency"));
        transparency.value = m_model->toastTransparency();
        transparency.onChanged = [this, weak](int value) {
            if (auto m = weak.lock()) {
                m->setNewsChanged(true);
                m->setToastTransparency(value);
                // A drag can stop between two steps, and this moves the thumb onto the reported
                // one: offset 100 reads as 27, so the thumb goes to 101.25.
                m_transparency->setValue(value);
            }
        };
        auto *sliders = new QWidget;
        auto *sliderColumn = new QVBoxLayout(sliders);
        sliderColumn->setContentsMargins(kSide, 0, kSide, 0);
        sliderColumn->setSpacing(kSide);
        // The callbacks above use the two slider pointers only when a drag ends, by which time
        // both are set.
        m_duration = new SettingsDragWidget(duration);
        m_duration->setObjectName(QStringLiteral("settingsDurationSlider"));
        m_transparency = new SettingsDragWidget(transparency);
        m_transparency->setObjectName(QStringLiteral("settingsTransparencySlider"));
        sliderColumn->addWidget(m_duration);
        sliderColumn->addWidget(m_transparency);
        column->addWidget(new SettingCommonLayoutBuilder(Qt::Horizontal, sliders));
        // The sliders follow their working values (restore defaults too).
        connect(m_model.get(), &SettingsViewModel::changed, this, [this] {
            // Setting a slider in mid-drag would throw the thumb back to the model's value, since
            // the model hears the new one only at the end of the drag.
            if (!m_duration->isDragging()) {
                m_duration->setValue(m_model->toastDuration());
            }
            if (!m_transparency->isDragging()) {
                m_transparency->setValue(m_model->toastTransparency());
            }
        });
    }
    // Takes the spare height, so the content stays at the top with or without a model.
    column->addStretch(1);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    EdgeInsets margin;
    margin.top = kSide;
    frame->addWidget(new SettingCommonLayoutBuilder(Qt::Vertical, content, margin, false));
}
