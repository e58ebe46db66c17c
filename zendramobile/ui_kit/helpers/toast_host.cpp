/*
 * Shows short notices as painted bubbles in a column centred over the parent, fading each one in
 * and out. showToast() adds a bubble, counts it in m_shown and schedules its fade-out; when the
 * last one has faded, the host hides itself. The host keeps to the size of its column and follows
 * the parent through an event filter. The host created last is the one current() returns.
 */
#include "ui_kit/helpers/toast_host.h"

#include "core/utils/app_clock.h"
#include "res/text_styles.h"
#include "res/themes_utils.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QPointer<ToastHost> &currentHost()
{
    static QPointer<ToastHost> host;
    return host;
}

constexpr int kMaxBubbleWidth = 420;
constexpr int kHorizontalPadding = 16;
constexpr int kVerticalPadding = 10;

// One notice: the text on a rounded box, always left to right.
class ToastBubble : public QWidget
{
public:
    ToastBubble(const QString &text, const ToastStyle &style, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_style(style)
    {
        setObjectName(QStringLiteral("toastBubble"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setLayoutDirection(Qt::LeftToRight);
        setFont(style.textStyle.font(font()));
        // The fixed policy holds the bubble at its size hint, so the layout does not stretch it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        // Text wraps at 420 - 2 * 16 = 388 pixels. A text measuring 100 by 20 gives a bubble of
        // 132 by 40.
        const QRect bounds = textBounds(kMaxBubbleWidth - 2 * kHorizontalPadding);
        return {bounds.width() + 2 * kHorizontalPadding, bounds.height() + 2 * kVerticalPadding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), m_style.radius, m_style.radius);
        painter.fillPath(box, m_style.background);
        painter.setPen(m_style.textStyle.colorOr(palette().color(QPalette::WindowText)));
        // The paddings and the wrap flag must match those in sizeHint(), or the text could break
        // into other lines than were measured.
        painter.drawText(
            rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    }

private:
    QRect textBounds(int maxWidth) const
    {
        // The large height is only room to wrap into; the result shrinks to the text's own bounds.
        return fontMetrics().boundingRect(QRect(0, 0, maxWidth, 10'000), Qt::AlignLeft | Qt::TextWordWrap,
                                          m_text);
    }

    QString m_text;
    ToastStyle m_style;
};

void fade(QWidget *bubble, double from, double to, std::function<void()> done = {})
{
    // Fade-in and fade-out share one effect, because setting a new one on the widget deletes the
    // old.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(bubble->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(bubble);
        bubble->setGraphicsEffect(effect);
    }
    auto *animation = new QPropertyAnimation(effect, "opacity", bubble);
    animation->setDuration(ToastHost::animationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (done) {
        // With the bubble as context, the callback is dropped if the bubble is destroyed first.
        QObject::connect(animation, &QPropertyAnimation::finished, bubble, std::move(done));
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

ToastHost::ToastHost(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("toastHost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_column = new QVBoxLayout(this);
    m_column->setAlignment(Qt::AlignCenter);
    m_column->setSpacing(8);
    currentHost() = this;
    followParent();
}

ToastHost::~ToastHost()
{
    // A newer host may already have taken the slot, and it must not be cleared by the older one
    // going away.
    if (currentHost() == this) {
        currentHost() = nullptr;
    }
}

ToastHost *ToastHost::current()
{
    return currentHost();
}

ToastStyle ToastHost::defaultStyle()
{
    // The dark theme's card colour is black in both themes' design.
    QColor background = ThemesUtils::darkTheme().cardColor;
    background.setAlphaF(0.87f);
    return {background, TextStyles::text16WhiteFFF0F4FC(), 10};
}

void ToastHost::showToast(const QString &text, int durationSeconds, const ToastStyle &style)
{
    if (text.isEmpty()) {
        return;
    }
    auto *bubble = new ToastBubble(text, style, this);
    m_column->addWidget(bubble, 0, Qt::AlignHCenter);
    // Counted before show(), because setVisible() refuses to show the host while the count is 0.
    ++m_shown;
    bubble->show();
    // Brings the column's size hint up to date before followParent() reads it.
    m_column->activate();
    followParent();
    show();
    raise();
    fade(bubble, 0.0, 1.0);
    QPointer<QWidget> guard(bubble);
    QPointer<ToastHost> host(this);
    // A duration of 3 becomes 3000 ms, and a negative one becomes 0. The fade-in falls within this
    // time, while the fade-out comes after it.
    AppClock::singleShot(std::max(0, durationSeconds) * 1000, bubble, [guard, host] {
        if (guard) {
            fade(guard, 1.0, 0.0, [guard, host] {
                if (guard) {
                    guard->deleteLater();
                }
                // With two toasts up, the first to end leaves a count of 1 and the host stays; the
                // second brings it to 0 and hides it.
                if (host && --host->m_shown <= 0) {
                    host->m_shown = 0;
                    host->hide();
                }
            });
        }
    });
}

void ToastHost::setVisible(bool visible)
{
    // A request to show an empty host becomes a hide.
    QWidget::setVisible(visible && m_shown > 0);
}

QStringList ToastHost::texts() const
{
    QStringList result;
    for (int i = 0; i < m_column->count(); ++i) {
        // ToastBubble has no Q_OBJECT, so qobject_cast cannot be used for it. A bubble that is
        // fading out is still listed until it is deleted.
        if (const auto *bubble = dynamic_cast<const ToastBubble *>(m_column->itemAt(i)->widget())) {
            result.append(bubble->text());
        }
    }
    return result;
}

bool ToastHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        followParent();
    }
    return QWidget::eventFilter(watched, event);
}

bool ToastHost::event(QEvent *event)
{
    // A toast came or went: the box takes the column's new size.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LayoutRequest) {
        // After a change of parent this also moves the event filter to the new one.
        followParent();
    }
    return QWidget::event(event);
}

void ToastHost::followParent()
{
    QWidget *parent = parentWidget();
    if (m_watchedParent != parent) {
        if (m_watchedParent) {
            // Without this the host would go on receiving the old parent's events.
            m_watchedParent->removeEventFilter(this);
        }
        m_watchedParent = parent;
        if (parent) {
            parent->installEventFilter(this);
        }
    }
    if (parent) {
        // Only as big as its toasts, in the middle of the frame: showing,
        // hiding and fading one repaints that box and not the frame.
        const QSize size = m_column->sizeHint().boundedTo(parent->size());
        // A column of 200 by 40 in a parent of 1000 by 700 lands at x 400, y 330.
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, parent->rect()));
    }
}
