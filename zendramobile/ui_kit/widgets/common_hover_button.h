#pragma once

#include "res/text_style.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

struct CommonHoverButtonArgs
{
    QString title;
    double width = 0;
    double height = 0;
    std::function<void()> onTap;
    // Default: the primary display medium role at size 15 in white.
    std::optional<TextStyle> textStyle;
    bool enabled = true;
    // Defaults follow the theme on show.
    std::optional<QColor> normalColor;
    std::optional<QColor> hoverColor;
};

// A text button of a fixed size whose background follows the pointer. A
// disabled button ignores taps, keeps its normal colour under the pointer and
// is drawn at 30 % opacity.
class CommonHoverButton : public HoverWidget
{
    Q_OBJECT
public:
    explicit CommonHoverButton(CommonHoverButtonArgs args, QWidget *parent = nullptr);

    static constexpr double disabledOpacity = 0.3;

    QString title() const { return m_args.title; }
    void setTitle(const QString &title);
    bool isButtonEnabled() const { return m_args.enabled; }
    void setButtonEnabled(bool enabled);

    // What the button paints now.
    QColor currentBackground() const;
    double currentOpacity() const { return m_args.enabled ? 1.0 : disabledOpacity; }
    TextStyle titleStyle() const;

    QSize sizeHint() const override;

protected:
    bool tapEnabled() const override { return m_args.enabled; }
    void paintEvent(QPaintEvent *event) override;

private:
    CommonHoverButtonArgs m_args;
};
