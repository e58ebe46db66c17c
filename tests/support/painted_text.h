#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <functional>

// The text runs a widget paints, as the painter hands them to its device
// after the bidi layout: each run's text, where it starts on the widget and
// whether it was laid out right to left. A run the painter reversed (a "."
// that a right-to-left paragraph moved to the front of "2,348.") shows here
// as its own run, flagged, at the place it was drawn.
//
//   PaintedText painted(tile);
//   QCOMPARE(painted.joined(QRectF(0, 40, 200, 40)), QStringLiteral("1.23456"));
class PaintedText
{
public:
    struct Run
    {
        QString text;
        QPointF at;
        bool rightToLeft = false;
    };

    explicit PaintedText(QWidget *widget)
        : m_device(widget->size(), m_runs)
    {
        widget->render(&m_device, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // What `paint` draws on a painter of this size (an item delegate's row).
    PaintedText(QSize size, const std::function<void(QPainter &)> &paint)
        : m_device(size, m_runs)
    {
        QPainter painter(&m_device);
        paint(painter);
    }

    const QList<Run> &runs() const { return m_runs; }

    // The runs that start inside `area`, left to right.
    QList<Run> runsIn(const QRectF &area) const
    {
        QList<Run> inside;
        for (const Run &run : m_runs) {
            if (area.contains(run.at)) {
                inside.append(run);
            }
        }
        std::stable_sort(inside.begin(), inside.end(),
                         [](const Run &a, const Run &b) { return a.at.x() < b.at.x(); });
        return inside;
    }
    // Their texts in the order they stand, blanks left out.
    QString joined(const QRectF &area) const
    {
        QString text;
        for (const Run &run : runsIn(area)) {
            text += run.text;
        }
        text.remove(QLatin1Char(' '));
        return text;
    }
    bool anyRightToLeft(const QRectF &area) const
    {
        const QList<Run> inside = runsIn(area);
        return std::any_of(inside.cbegin(), inside.cend(), [](const Run &run) { return run.rightToLeft; });
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(QList<Run> &runs)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_runs(runs)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform) {
                m_transform = state.transform();
            }
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_runs.append(
                {item.text(), m_transform.map(p), bool(item.renderFlags() & QTextItem::RightToLeft)});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        QList<Run> &m_runs;
        QTransform m_transform;
    };

    class Device : public QPaintDevice
    {
    public:
        Device(QSize size, QList<Run> &runs)
            : m_size(size)
            , m_engine(runs)
        {}
        QPaintEngine *paintEngine() const override { return &m_engine; }

    protected:
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmWidthMM:
                return m_size.width() * 254 / 960;
            case PdmHeightMM:
                return m_size.height() * 254 / 960;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            }
            return 0;
        }

    private:
        QSize m_size;
        mutable Engine m_engine;
    };

    QList<Run> m_runs;
    Device m_device;
};
