#pragma once

#include "res/button_style.h"

#include <QPushButton>

// A filled text button drawn from a ButtonStyle of the design tables (the
// Sign In button): the style's fixed size, corner radius, colours per state
// and the overlay while hovered, focused or pressed.
class SignPrimaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SignPrimaryButton(const QString &text, const ButtonStyle &style, QWidget *parent = nullptr);

    const ButtonStyle &buttonStyle() const { return m_style; }
    void setButtonStyle(const ButtonStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ButtonStyle m_style;
};
