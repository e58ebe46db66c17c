#pragma once

// Fakes for the chart's two outside ends: the page (a WrapperController that
// records every script and reads its calls back) and the trading server's
// history request (answered when the test says so). Plus a reader of the log
// file for the lines the charts promise to write.
#include "business/chart/chart_command.h"
#include "business/wrapper/wrapper_controller.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/util/json_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <optional>

// One script call as the page sees it: the function and its text arguments.
struct PageCall
{
    QString function;
    QStringList arguments;
    bool guarded = false;

    // Reads "if (typeof window.f === 'function') {window.f(a, b);}" or
    // "window.f(a)"; the arguments must be JSON string literals.
    static std::optional<PageCall> parse(const QString &script)
    {
        static const QRegularExpression guardedForm(
            QStringLiteral(
                "^if \\(typeof window\\.(\\w+) === 'function'\\) \\{window\\.(\\w+)\\((.*)\\);\\}$"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression plainForm(QStringLiteral("^window\\.(\\w+)\\((.*)\\)$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
        PageCall call;
        QString arguments;
        if (const QRegularExpressionMatch m = guardedForm.match(script); m.hasMatch()) {
            if (m.captured(1) != m.captured(2)) {
                return std::nullopt;
            }
            call.function = m.captured(1);
            call.guarded = true;
            arguments = m.captured(3);
        } else if (const QRegularExpressionMatch p = plainForm.match(script); p.hasMatch()) {
            call.function = p.captured(1);
            arguments = p.captured(2);
        } else {
            return std::nullopt;
        }
        try {
            const JsonDocument list(QStringLiteral("[%1]").arg(arguments).toUtf8());
            for (const JsonValue item : list.root().toArray()) {
                call.arguments << item.toText();
            }
        } catch (...) {
            return std::nullopt;
        }
        return call;
    }
};

// The bar times of the "history" of a "setSymbol" argument, in order.
inline QList<qint64> historyTimes(const JsonObject &props)
{
    QList<qint64> times;
    for (const JsonValue item : props.array("history")) {
        times << item.toObject().integer("time");
    }
    return times;
}
inline QList<qint64> historyTimes(const QString &props)
{
    if (props.isEmpty()) {
        return {};
    }
    const JsonDocument document(props.toUtf8());
    return historyTimes(document.object());
}

class FakeWrapperController final : public WrapperController
{
public:
    QStringList scripts;
    // Makes every script fail with this text.
    std::optional<QString> failWith;
    int resumes = 0;
    QList<QUrl> loads;

    void runJavaScript(const QString &script, ScriptDone done) override
    {
        scripts << script;
        done(failWith);
    }
    void onResume() override { ++resumes; }
    void loadRequest(const QUrl &url) override { loads << url; }

    QList<PageCall> calls() const
    {
        QList<PageCall> parsed;
        for (const QString &script : scripts) {
            parsed << PageCall::parse(script).value_or(PageCall{QStringLiteral("<unreadable>"), {script}});
        }
        return parsed;
    }
    QStringList functions() const
    {
        QStringList names;
        for (const PageCall &call : calls()) {
            names << call.function;
        }
        return names;
    }
    // The arguments of the last call of a function.
    QStringList lastArguments(const QString &function) const
    {
        const QList<PageCall> all = calls();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (it->function == function) {
                return it->arguments;
            }
        }
        return {};
    }
    // The first argument of the last call of a function; "" without one.
    QString lastArgument(const QString &function) const { return lastArguments(function).value(0); }
    int count(const QString &function) const { return int(functions().count(function)); }
    void reset() { scripts.clear(); }
};

// The trading server's history request: every request is recorded; it is
// answered at once with `answer`, or, while `hold` is set, when the test
// calls release().
class FakeHistoryClient final : public QObject, public ChartHistoryClient
{
    Q_OBJECT
public:
    struct Sent
    {
        ChartRequest request;
        QString orgTag;
        bool loadMore = false;
    };

    QList<Sent> sent;
    bool clientExists = true;
    bool canExecute = true;
    bool mt = false;
    bool hold = false;
    BizApiRet3 answer{true, QString(), {}};

    bool exists() const override { return clientExists; }
    bool canExecuteCommands() const override { return canExecute; }
    bool isMtServer() const override { return mt; }
    QCoro::Task<BizApiRet3> queryChart(ChartRequest request, QString orgTag, bool loadMore) override
    {
        sent.append({request, orgTag, loadMore});
        if (!hold) {
            co_return answer;
        }
        while (true) {
            const auto [id, released] = co_await qCoro(this, &FakeHistoryClient::releasedSignal);
            if (id == request.reqId) {
                co_return released;
            }
        }
    }
    void release(qint64 reqId, const BizApiRet3 &ret) { Q_EMIT releasedSignal(reqId, ret); }

Q_SIGNALS:
    void releasedSignal(qint64 reqId, BizApiRet3 answer);
};

// The log lines written since the reader was made.
class LogReader
{
public:
    LogReader()
    {
        Log::flush();
        m_offset = QFile(Log::filePath()).size();
    }
    QStringList lines() const
    {
        Log::flush();
        QFile file(Log::filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        file.seek(m_offset);
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (QString &line : lines) {
            if (line.endsWith(u'\r')) {
                line.chop(1);
            }
        }
        return lines;
    }
    int count(const QString &part) const
    {
        int found = 0;
        for (const QString &line : lines()) {
            found += line.contains(part) ? 1 : 0;
        }
        return found;
    }
    bool contains(const QString &part) const { return count(part) > 0; }

private:
    qint64 m_offset = 0;
};
