/*
 * Collects three moments of the start in one global record and writes them out as a line. Each
 * moment is the boot-time clock less the process's start time from /proc, so no earlier reading
 * has to be kept. The last one comes from an event filter on the application, which logs the line,
 * may end the program, and removes itself.
 */
#include "startup/startup_timing.h"

#include "business/sign/ui/sign_in_page.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <ctime>
#include <unistd.h>

namespace {

StartupTiming::Figures g_figures;

// Sees paint events until the sign-in page's first one, then goes.
class FirstPaintWatch final : public QObject
{
public:
    explicit FirstPaintWatch(bool quitAfter)
        : m_quitAfter(quitAfter)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application sees the events of its objects, hence the type check. m_seen
        // keeps further paints, arriving before the timer fires, from scheduling finish() again.
        if (event->type() == QEvent::Paint && !m_seen && qobject_cast<SignInPage *>(watched)) {
            m_seen = true;
            // The paint is on screen once the window's flush that follows it
            // is done: the next turn of the event loop.
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return false;
    }

private:
    void finish()
    {
        g_figures.firstPaint = StartupTiming::sinceProcessStart();
        const QString text = StartupTiming::line(g_figures);
        Log::d(text);
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_quitAfter) {
            QTextStream(stdout) << text << "\n";
            QCoreApplication::quit();
        }
        // The watch has no parent, so it must delete itself; deferred, since it is still running
        // its own code.
        deleteLater();
    }

    bool m_quitAfter;
    bool m_seen = false;
};

QString figureText(const std::optional<qint64> &ms)
{
    return ms ? NumberFormat::integer(*ms) + QStringLiteral(" ms") : QStringLiteral("?");
}

} // namespace

std::optional<qint64> StartupTiming::startTicks(const QByteArray &stat)
{
    // The command name in brackets may hold spaces and brackets: the fields
    // are counted after the last ")". The start time is field 22 of the
    // line, the 20th after the name.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    // Trimming drops the blank after the bracket, so index 0 is field 3 of the line and index 19
    // is field 22.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    return ok && ticks >= 0 ? std::optional<qint64>(ticks) : std::nullopt;
}

std::optional<qint64> StartupTiming::sinceProcessStart()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const std::optional<qint64> ticks = startTicks(file.readAll());
    const long perSecond = sysconf(_SC_CLK_TCK);
    // This clock also counts time spent suspended, as the kernel's start time does; a plain
    // monotonic clock would give too small a figure after a suspend.
    timespec now{};
    if (!ticks || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return std::nullopt;
    }
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    // Multiplied before dividing, to keep the part below a second: 12345 ticks at 100 a second are
    // 123450 ms, and with the clock at 123900 ms the result is 450.
    return nowMs - *ticks * 1000 / perSecond;
}

void StartupTiming::markMain()
{
    g_figures.main = sinceProcessStart();
}

void StartupTiming::markApplicationMade()
{
    g_figures.applicationMade = sinceProcessStart();
}

void StartupTiming::watchFirstPaint(bool quitAfter)
{
    // Needs the application object, so it can only be called once that exists.
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(quitAfter));
}

StartupTiming::Figures StartupTiming::figures()
{
    return g_figures;
}

QString StartupTiming::line(const Figures &figures)
{
    return QStringLiteral("start: main ") + figureText(figures.main) + QStringLiteral(", application ") +
           figureText(figures.applicationMade) + QStringLiteral(", sign-in page painted ") +
           figureText(figures.firstPaint) + QStringLiteral(" after the process started");
}
