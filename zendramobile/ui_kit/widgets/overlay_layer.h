#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>

// The overlay host: a layer laid over the view that shows the pages (the page
// navigator that encloses the context, else the context's window), covering it
// whole, following its size and staying above pages pushed later. The layer is
// modal: the pointer never reaches the views beneath it, and it takes the
// keyboard focus from them: Tab and Shift+Tab go round the layer's own
// controls and never reach a view beneath it, and a key pressed while the
// layer itself has the focus goes to its content (Escape closes a panel).
// Closing gives the focus back to the control that had it before. Dialogs, sheets and the loading
// overlay live in one each; closing the layer deletes it with its content. A
// layer that shows little (the loading indicator) may paint only a region of
// itself: showing and hiding it then repaints that region and not the window,
// and the pointer is still kept from every view beneath the whole layer.
class OverlayLayer : public QWidget
{
    Q_OBJECT
public:
    // The view overlays opened from the context go on: the enclosing page
    // navigator, else the context's window; the application's navigator when
    // there is no context. nullptr when there is none of these.
    static QWidget *hostFor(QWidget *context);

    // A layer on the context's host holding content (taken over), which fills
    // the layer. nullptr (the content deleted) when there is no host.
    static OverlayLayer *open(QWidget *context, QWidget *content);
    // The same, painting only `painted` (layer coordinates, the layer filling
    // the host); an empty region paints the whole layer.
    static OverlayLayer *open(QWidget *context, QWidget *content, const QRegion &painted);

    // Changes what the layer paints. While the layer shows, every change
    // repaints the window beneath it: set it before, or when the host resizes.
    // Made transparent for the pointer (fading out), the layer keeps it from
    // no view.
    void setPaintedRegion(const QRegion &region);
    QRegion paintedRegion() const { return mask(); }

    QWidget *content() const { return m_content; }
    QWidget *host() const { return m_host; }

    // Hides the layer at once and deletes it later; emits closed() once.
    void close();
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    OverlayLayer(QWidget *host, QWidget *content, const QRegion &painted);

    // A pointer event for a view of the host that lies beneath this layer.
    bool isPointerBeneath(QObject *watched, QEvent *event) const;
    void keepPointerOff(bool on);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    bool m_closing = false;
    // While a key goes to the content: what it leaves comes back here.
    bool m_passingKey = false;
    // The layer paints a region only: the views beneath the rest of it are
    // kept from the pointer by an application-wide filter.
    bool m_pointerFilter = false;
};
