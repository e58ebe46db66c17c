#pragma once

#include "ui_kit/widgets/hover_bubble_widget.h"

#include <functional>

// The books' icon button with a tip: a 20 x 20 image in a 21.5 px box that
// grows to 21.5 px under the pointer, with the tip text in a bubble above it
// while the pointer is over it.
//
// Use: HoverImageTipWidget(tipKey text, image path, mirror right to left,
// tap callback); setDisabled(true) draws the image at half opacity and
// ignores taps (the tip still shows). The image path is re-read at each paint
// through the given function, so themed paths follow the theme.
class HoverImageTipWidget : public HoverBubbleWidget
{
    Q_OBJECT
public:
    static constexpr double kImageSize = 20;
    static constexpr double kBoxSize = 21.5;

    HoverImageTipWidget(const QString &tip, std::function<QString()> imagePath, bool mirrorInRtl,
                        std::function<void()> onTap, QWidget *parent = nullptr);

    void setDisabledButton(bool disabled);
    bool isDisabledButton() const { return m_disabled; }
    QString imagePath() const { return m_imagePath ? m_imagePath() : QString(); }
    bool mirrorsInRtl() const { return m_mirror; }
    // What a tap does (ignored while disabled).
    void tap();

protected:
    bool tapEnabled() const override { return !m_disabled; }

private:
    std::function<QString()> m_imagePath;
    std::function<void()> m_onTap;
    bool m_mirror;
    bool m_disabled = false;
};
