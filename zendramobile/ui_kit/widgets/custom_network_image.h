#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CustomWlImage;
class QSvgRenderer;

struct CustomNetworkImageArgs
{
    QString url;
    // Application asset shown while loading, on failure, and for anything
    // that is not a web address.
    QString placeholderPath;
    std::optional<QColor> placeholderColor;
    double width = 0;
    double height = 0;
};

// An image that the back office names by a web address (the broker logo and
// the powered-by mark of the about view). A ".svg" address is fetched and
// drawn as a vector drawing; any other goes through the network image cache.
// The placeholder shows until the picture is there, and stays when it fails.
class CustomNetworkImage : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { placeholder, raster, vector };

    explicit CustomNetworkImage(CustomNetworkImageArgs args, QWidget *parent = nullptr);
    ~CustomNetworkImage() override;

    // The placeholder view of the arguments: the asset at the box size, fit
    // contain, tinted with the placeholder colour.
    static CustomWlImage *placeholderWidget(const CustomNetworkImageArgs &args, QWidget *parent = nullptr);

    Shown shown() const { return m_shown; }
    bool isLoading() const { return m_loading; }
    CustomWlImage *placeholder() const { return m_placeholder; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The load finished (with the picture or with the placeholder kept).
    void loadFinished(bool success);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void showPicture(Shown shown);
    void finishFailed();

    CustomNetworkImageArgs m_args;
    CustomWlImage *m_placeholder = nullptr;
    Shown m_shown = Shown::placeholder;
    bool m_loading = false;
    QImage m_image;
    QSvgRenderer *m_vector = nullptr;
};
