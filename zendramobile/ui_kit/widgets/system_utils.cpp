/*
 * Holds helpers for clicks, web links, window measures and the application's root frame. Clicks
 * are throttled against one stored time. The window's contents margins stand for the system bars,
 * and the safe sizes are what they leave of the window. The root frame carries an application-wide
 * filter that drops the keyboard focus on clicks into empty space.
 */
#include "ui_kit/widgets/system_utils.h"

#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/string_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct ClickState
{
    std::optional<qint64> lastAcceptedMs;
};

// One time stamp for the whole program, so an accepted click on one control also holds back clicks
// on another.
ClickState &clickState()
{
    static ClickState state;
    return state;
}

QMargins windowInsets(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    return window ? window->contentsMargins() : QMargins();
}

// Takes the keyboard focus away when a click lands on a part of the frame that
// does not take focus itself (labels, empty space).
class FocusClearer : public QObject
{
public:
    explicit FocusClearer(QWidget *frame)
        : QObject(frame)
        , m_frame(frame)
    {
        // Watches the whole application, because a press goes to the widget under the pointer and
        // a filter on the frame alone could miss it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each path returns false, so the press is still delivered. The widget test must come
        // before the cast, as an application filter sees other objects too.
        if (event->type() != QEvent::MouseButtonPress || !m_frame || !watched->isWidgetType()) {
            return false;
        }
        auto *target = static_cast<QWidget *>(watched);
        // isAncestorOf() is false for the frame itself, hence the extra comparison.
        if (target->window() != m_frame->window() || (!m_frame->isAncestorOf(target) && target != m_frame)) {
            return false;
        }
        // Qt gives the focus to the nearest ancestor that takes it on click;
        // only when there is none does the click land on "empty space".
        for (QWidget *widget = target; widget; widget = widget->parentWidget()) {
            // StrongFocus and WheelFocus contain the ClickFocus bit, so they count here too.
            if (widget->focusPolicy() & Qt::ClickFocus) {
                return false;
            }
            if (widget == m_frame) {
                break;
            }
        }
        // Focus held outside the frame is left alone.
        if (QWidget *focused = QApplication::focusWidget(); focused && m_frame->isAncestorOf(focused)) {
            focused->clearFocus();
        }
        return false;
    }

private:
    QPointer<QWidget> m_frame;
};

} // namespace

bool SystemUtils::isDuplicatedClick(int milliseconds, int seconds)
{
    const qint64 now = AppClock::current().currentMSecsSinceEpoch();
    const qint64 windowMs = qint64(milliseconds) + qint64(seconds) * 1000;
    ClickState &state = clickState();
    // With a window of 500 ms and a click accepted at 1000, one at 1400 is a duplicate and leaves
    // the stamp at 1000, so one at 1500 passes: rejected clicks don't lengthen the wait.
    if (!state.lastAcceptedMs || now - *state.lastAcceptedMs >= windowMs) {
        state.lastAcceptedMs = now;
        return false;
    }
    return true;
}

void SystemUtils::launchUrlInBrowser(const QString &url, const UrlOpener &open)
{
    if (url.isEmpty()) {
        UIUtils::showToast(Message::text(QStringLiteral("no_data")));
        return;
    }
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty()) {
        // Only web addresses leave the program; a file or program link from a
        // server text is never opened.
        Log::e(QStringLiteral("launchInBrowser, Url is not valid! URL=") + url + QStringLiteral("\n") +
               QStringLiteral("only http and https addresses are opened"));
        return;
    }
    // A given opener takes the place of the desktop service, and its result is handled the same
    // way.
    const bool opened = open ? open(parsed) : QDesktopServices::openUrl(parsed);
    Log::d(QStringLiteral("launchInBrowser, URL=") + url);
    if (!opened) {
        Log::e(QStringLiteral("launchInBrowser, Url is not valid! URL=") + url + QStringLiteral("\n") +
               QStringLiteral("the system could not open it"));
    }
}

double SystemUtils::getTextWidth(const QString &text, const TextStyle &style)
{
    return StringUtils::getSizeWithTextStyle(style.font(), text).width();
}

QSizeF SystemUtils::getScreenSize(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    // A default QSizeF is -1 by -1, so without a context width and height read as -1, not 0.
    return window ? QSizeF(window->size()) : QSizeF();
}

double SystemUtils::getScreenWidth(const QWidget *context)
{
    return getScreenSize(context).width();
}

double SystemUtils::getStatusBarHeight(const QWidget *context)
{
    return getTopStatusBarHeight(context);
}

double SystemUtils::getTopStatusBarHeight(const QWidget *context)
{
    return windowInsets(context).top();
}

double SystemUtils::getBottomStatusBarHeight(const QWidget *context)
{
    return windowInsets(context).bottom();
}

double SystemUtils::getLeftStatusBarHeight(const QWidget *context)
{
    return windowInsets(context).left();
}

double SystemUtils::getRightStatusBarHeight(const QWidget *context)
{
    return windowInsets(context).right();
}

double SystemUtils::getSafeScreenHeight(const QWidget *context)
{
    // A window 800 high with margins of 30 above and 20 below gives 750.
    return getScreenSize(context).height() - getTopStatusBarHeight(context) -
           getBottomStatusBarHeight(context);
}

double SystemUtils::getSafeScreenWidth(const QWidget *context)
{
    return getScreenSize(context).width() - getLeftStatusBarHeight(context) -
           getRightStatusBarHeight(context);
}

QWidget *SystemUtils::getMaterialAppBuilder(QWidget *child)
{
    // Made without a parent, so the caller has to take it over.
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("appFrame"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *content = child ? child : new QWidget(frame);
    layout->addWidget(content);
    // Shown with the frame, not a turn of the event loop later.
    content->show();
    // The frame is the clearer's QObject parent and deletes it, so no pointer is kept.
    new FocusClearer(frame);
    return frame;
}

void SystemUtils::resetForTest()
{
    clickState() = {};
}
