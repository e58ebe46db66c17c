#pragma once

#include "res/text_style.h"

#include <QLabel>

#include <functional>

// A text button of the sign-in views (cancel, forgot password, certificate
// re-import): plain text in the given style, a hand cursor, a click runs the
// tap action.
class SignTextLink : public QLabel
{
    Q_OBJECT
public:
    SignTextLink(const QString &text, const TextStyle &style, std::function<void()> onTap,
                 QWidget *parent = nullptr);

    void setStyle(const TextStyle &style);
    // The action of a click.
    void tap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};
