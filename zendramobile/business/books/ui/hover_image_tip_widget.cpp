/*
 * Shows an icon button whose picture is painted by a child widget from the button's own state. The
 * button keeps the hover state, the disabled flag and the tap callback; the child reads them back
 * at each paint and stores none of them. A change of state therefore has to be followed by an
 * update of the child, which the constructor's connections and setDisabledButton take care of.
 */
#include "business/books/ui/hover_image_tip_widget.h"

#include "res/asset_image.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QPainter>

namespace {

// The image of the button, drawn by the button's state.
class TipImage final : public QWidget
{
public:
    explicit TipImage(HoverImageTipWidget *button)
        : QWidget(button)
        , m_button(button)
    {
        // The child covers the whole button, so mouse events must pass through it for the button
        // to receive hover and taps.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(qCeil(HoverImageTipWidget::kBoxSize), qCeil(HoverImageTipWidget::kBoxSize));
    }

    QSize sizeHint() const override
    {
        return QSize(qCeil(HoverImageTipWidget::kBoxSize), qCeil(HoverImageTipWidget::kBoxSize));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_button->isDisabledButton()) {
            painter.setOpacity(0.5);
        }
        const double side = m_button->isHovered() && !m_button->isDisabledButton()
                                ? HoverImageTipWidget::kBoxSize
                                : HoverImageTipWidget::kImageSize;
        // The widget is 22 px wide, 21.5 rounded up. The plain image of 20 is inset by 1 and the
        // hovered one of 21.5 by 0.25, so it grows about its centre.
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        AssetImageOptions options;
        options.mirrored = m_button->mirrorsInRtl() && RtlGeometry::isRtl(this);
        AssetImage::paint(painter, box, m_button->imagePath(), options);
    }

private:
    HoverImageTipWidget *m_button;
};

} // namespace

HoverImageTipWidget::HoverImageTipWidget(const QString &tip, std::function<QString()> imagePath,
                                         bool mirrorInRtl, std::function<void()> onTap, QWidget *parent)
    : HoverBubbleWidget(nullptr, tip, parent)
    , m_imagePath(std::move(imagePath))
    , m_onTap(std::move(onTap))
    , m_mirror(mirrorInRtl)
{
    setObjectName(QStringLiteral("hoverImageTip"));
    auto *image = new TipImage(this);
    image->move(0, 0);
    setFixedSize(image->size());
    setCursor(Qt::PointingHandCursor);
    setOnTap([this] { tap(); });
    // With the image as context object, these connections end when it is destroyed.
    connect(this, &HoverWidget::hoveredChanged, image, [image] { image->update(); });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, image, [image] { image->update(); });
}

void HoverImageTipWidget::setDisabledButton(bool disabled)
{
    if (m_disabled == disabled) {
        return;
    }
    m_disabled = disabled;
    setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // No pointer to the image is kept, so it is reached as a direct child.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->update();
    }
}

void HoverImageTipWidget::tap()
{
    // The flag is tested here too because tap is public and can be called without a mouse event.
    if (!m_disabled && m_onTap) {
        m_onTap();
    }
}
