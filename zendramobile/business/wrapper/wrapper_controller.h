#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The handle through which a chart data model reaches its page: scripts run
// in the page, a resume after a long stay in the background. The web-view
// host makes one per page and hands it to the chart model; tests hand in a
// recording fake, so everything above it runs without a web engine.
class WrapperController : public QObject
{
    Q_OBJECT
public:
    // The outcome of one script: none when it ran, else the page's error text.
    using ScriptDone = std::function<void(const std::optional<QString> &error)>;

    explicit WrapperController(QObject *parent = nullptr)
        : QObject(parent)
    {}

    // Runs one script in the page. `done` is called once, after the page ran
    // it; without a page control it is called at once and nothing runs.
    virtual void runJavaScript(const QString &script, ScriptDone done) = 0;
    // The page comes back after a long stay in the background.
    virtual void onResume() = 0;
    // This host loads a page anew by replacing itself (a new identity key), so
    // a load request has no effect.
    virtual void loadRequest(const QUrl &url) { Q_UNUSED(url) }
};
