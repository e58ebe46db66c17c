#pragma once

#include <QColor>
#include <QWidget>

// Three 9 x 9 squares in a row (2 apart around the middle one) that show the
// state of one server connection: all in the error colour while the
// connection is lost (code 1); otherwise green while the server reports
// itself connected and orange while it reports itself disconnected; while
// reconnecting (code 2) a light runs over them: the dot at the integer part
// of the running value (0 to 3, driven by the status bar's animation) is dark
// green.
class ConnectionDotsWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDotSize = 9;
    static constexpr double kGap = 2;
    static constexpr int kDots = 3;

    explicit ConnectionDotsWidget(QWidget *parent = nullptr);

    // connectedStatusCode: 0 connected, 1 lost, 2 connecting.
    void setState(int code, bool serverConnected);
    void setRunningValue(double value);
    int code() const { return m_code; }

    // The colour dot i is painted in now.
    QColor dotColor(int index) const;
    // Dot i (0 at the start edge), physical.
    QRectF dotRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_code = 0;
    bool m_serverConnected = true;
    double m_runningValue = 0;
};
