#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class EventBus;
class Session;

// The title bar's badge that says whether the signed-in host is a live or a
// demo server: "Live" in green or "Demo" in gold in a small framed box. It
// follows the live-host flag of UserInfo, which the business layer updates
// from each account information before firing it on the trading server's bus.
// "Live" and "Demo" are fixed texts, never translated. The signed-in state
// whose flag it follows and the bus it hears the account information on
// outlive the badge.
class HostLiveOrDemoView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kWidth = 52;
    static constexpr double kHeight = 18;
    static constexpr double kRadius = 3;

    HostLiveOrDemoView(const Session &session, EventBus &events, QWidget *parent = nullptr);
    ~HostLiveOrDemoView() override;

    bool isLive() const { return m_isLive; }
    QString text() const;
    QColor borderColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString listenerKey() const;
    void followLiveFlag();

    const Session &m_session;
    EventBus &m_events;
    bool m_isLive = false;
};
