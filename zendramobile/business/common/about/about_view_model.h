#pragma once

#include "business/common/about/about_entity.h"
#include "core/network/cancel_token.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppConfigs;
class HttpUtils;
class NetWorkUtils;
class Session;
class SpUtils;

struct AboutDataArgs
{
    // The back-office host to ask; the signed-in host when none.
    std::optional<QString> host;
    bool showLoading = true;
    // Failures other than the HTTP layer's own (cancelled, transport) are toasted.
    bool showToast = true;
    // A cached record is on screen already: no loading overlay.
    bool haveCache = false;
    // Run once the answer has been handled.
    std::function<void()> callBack;
};

struct AboutDataResult
{
    bool ok = false;
    QString message;
    AboutEntity record; // the record held when the call ended
};

// Fetches the white label's about record from the back office, publishes
// the record it holds to the views, and keeps the record's JSON text per
// interface language so a view can show the last known record at once.
//
// Owners (the sign-in view model, the about view) call onInit, and call
// clear when they let it go.
class AboutViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
public:
    // Its requests go through `http`, name the theme of `configs` and report
    // their own failures: the HTTP layer's toasts of `network` are off while
    // one runs (none: left alone). The last record is kept per language in
    // `preferences`. All outlive it. A request for no host in particular asks
    // the signed-in host of `session`; none once that state is gone.
    AboutViewModel(HttpUtils &http, const AppConfigs &configs, const Session &session, NetWorkUtils *network,
                   SpUtils &preferences, QObject *parent = nullptr);

    // The record held now: empty until a record has been applied.
    const AboutEntity &aboutEntity() const { return m_aboutEntity; }
    // False from the start of each request until its answer or failure arrived.
    bool loaded() const { return m_loaded; }

    void onInit();
    // Posts {"language", "theme"} to the about address. A success needs code 0
    // and a "data" object (or the text of one) that is not empty; anything
    // else is a failure, so callers fall back to their defaults rather than
    // take a record cached for another broker.
    QCoro::Task<AboutDataResult> getAboutData(AboutDataArgs args = {});
    // Applies the record cached for the stored language; false when none is.
    bool setAboutCacheData();
    // "tradeStorageJson" + the language stored in `preferences` ("en_US"), "" when none is stored.
    static QString getKey(const SpUtils &preferences);
    // Cancels pending requests; the record is not changed afterwards.
    void clear();

Q_SIGNALS:
    void aboutEntityChanged();
    void loadedChanged(bool loaded);
    // A notice for the trader (the page shows it as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);

private:
    void setLoaded(bool loaded);
    // Applies a record object; an empty object is ignored.
    void setAboutData(const QVariantMap &json);

    HttpUtils &m_http;
    const AppConfigs &m_configs;
    QPointer<const Session> m_session;
    NetWorkUtils *m_network;
    SpUtils &m_preferences;
    AboutEntity m_aboutEntity;
    bool m_loaded = false;
    bool m_closed = false;
    CancelTokenPtr m_cancelToken;
};
