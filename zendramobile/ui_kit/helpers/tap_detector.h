#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Runs an action when a view is clicked (pressed and released inside it with
// the left button). Lives as a child of the view it watches.
class TapDetector : public QObject
{
    Q_OBJECT
public:
    static TapDetector *attach(QWidget *view, std::function<void()> onTap);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TapDetector(QWidget *view, std::function<void()> onTap);

    QPointer<QWidget> m_view;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};
