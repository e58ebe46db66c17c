#pragma once

#include "res/text_style.h"

#include <QLabel>

#include <functional>

// A text button of the sign-in views (cancel, forgot password, certificate
// re-import): plain text in the given style, a hand cursor, a click runs the
// tap action. It is a link for the keyboard too: a Tab stop that shows the
// focus ring, Enter, Return and Space run the tap action, and assistive tools
// see a link named by its text.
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
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};
