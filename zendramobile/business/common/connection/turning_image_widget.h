#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

struct TurningImageArgs
{
    QString path; // an application asset
    double size = 15;
    // Asked at every paint, so it follows the theme; none draws the image as it is.
    std::function<std::optional<QColor>()> tint;
    bool mirrorInRtl = true;
    // One full turn per period while turning.
    int periodMs = 1000;
    // Right-to-left layouts turn the other way (counter-clockwise).
    bool reverseInRtl = false;
};

// A square image that can turn about its centre: the rescan symbol of the
// access-server lists and the connecting symbol of the connection-state view.
class TurningImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TurningImageWidget(TurningImageArgs args, QWidget *parent = nullptr);

    void setTurning(bool turning);
    bool isTurning() const;
    // The turn drawn now, in degrees clockwise (0 .. 360).
    double angle() const;
    QVariantAnimation *animation() const { return m_animation; }
    const TurningImageArgs &args() const { return m_args; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TurningImageArgs m_args;
    QVariantAnimation *m_animation = nullptr;
};
