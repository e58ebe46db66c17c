#pragma once

#include "res/themes_utils.h"
#include "ui_kit/widgets/loading_animation.h"

#include <QWidget>

class QVariantAnimation;

// The turning ring of the loading overlay and of a loading page body, on a
// rounded box in the overlay's dark or light style. It turns only while shown.
class LoadingIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxSize = 80;
    static constexpr int kRingSize = 36;
    static constexpr int kTurnMs = 1000;

    explicit LoadingIndicator(QWidget *parent = nullptr);

    void setFrame(const LoadingIndicatorFrame &frame);
    LoadingIndicatorFrame frame() const { return m_frame; }
    // The overlay's style at the moment of painting.
    LoadingOverlayStyle overlayStyle() const { return ThemesUtils::loadingOverlayStyle(); }

    QSize sizeHint() const override { return {kBoxSize, kBoxSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    LoadingIndicatorFrame m_frame;
    QVariantAnimation *m_turn = nullptr;
    double m_angle = 0;
};
