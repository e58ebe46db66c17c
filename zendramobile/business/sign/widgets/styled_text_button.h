#pragma once

#include "res/button_style.h"

#include <QPushButton>

#include <functional>

// A text button drawn from a button style of the design tables. The style is
// asked again on every theme switch, so the button follows the theme.
class StyledTextButton : public QPushButton
{
    Q_OBJECT
public:
    using StyleSource = std::function<ButtonStyle()>;

    StyledTextButton(const QString &text, StyleSource styleSource, QWidget *parent = nullptr);

    const ButtonStyle &buttonStyle() const { return m_style; }
    void restyle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StyleSource m_styleSource;
    ButtonStyle m_style;
};
