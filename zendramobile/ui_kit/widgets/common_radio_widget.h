#pragma once

#include "res/text_style.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QString>

#include <functional>
#include <optional>

struct CommonRadioWidgetArgs
{
    QString title;
    bool selected = false;
    // Told the opposite of `selected` on a tap anywhere on the row; the
    // creator then shows the row with the new flag.
    std::function<void(bool)> onChanged;
    // Default: the main title small role in "Roboto_Regular".
    std::optional<TextStyle> textStyle;
};

// A radio row: the 18 x 18 radio image (mirrored in right-to-left layout), a
// gap of 8 and the title.
class CommonRadioWidget : public HoverWidget
{
    Q_OBJECT
public:
    static constexpr double kImageSize = 18;
    static constexpr double kGap = 8;

    explicit CommonRadioWidget(CommonRadioWidgetArgs args, QWidget *parent = nullptr);

    bool isSelected() const { return m_args.selected; }
    void setSelected(bool selected);
    QString imagePath() const;
    TextStyle titleStyle() const;
    // Where the image and the title are painted, physical.
    QRectF imageRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CommonRadioWidgetArgs m_args;
};
