#pragma once

#include "res/asset_image.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

struct CustomWlImageArgs
{
    QString path; // application asset, vector (".svg") or raster
    std::optional<double> width;
    std::optional<double> height;
    ImageFit fit = ImageFit::contain;
    // Painted wherever the picture has coverage: one colour for a drawing, a
    // tint for a raster image.
    std::optional<QColor> color;
    bool circle = false;
    bool mirrorInRtl = false;
};

// Draws an application image whose file may be a vector drawing or a raster
// file (the white-label logos, whose format the white-label record chooses).
class CustomWlImage : public QWidget
{
    Q_OBJECT
public:
    explicit CustomWlImage(CustomWlImageArgs args, QWidget *parent = nullptr);

    // The source of an asset for drawing it as a decoration (the resource the
    // path resolves to; "" when the asset is missing).
    static QString getImageProvider(const QString &path);
    static QString getAssetImageProvider(const QString &path);

    const CustomWlImageArgs &args() const { return m_args; }
    void setPath(const QString &path);
    void setColor(const std::optional<QColor> &color);
    // Whether the file drawn is a vector drawing.
    bool isVector() const;
    AssetImageOptions paintOptions() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CustomWlImageArgs m_args;
};
