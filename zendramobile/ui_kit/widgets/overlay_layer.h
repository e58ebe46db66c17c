#pragma once

#include <QCursor>
#include <QHash>
#include <QList>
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
// and the pointer is still kept from every view beneath the whole layer, over
// which it shows the layer's own cursor.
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
    void setPaintedRegion(const QRegion &region);
    QRegion paintedRegion() const { return mask(); }
    // Whether the layer keeps the pointer from the views beneath it (on by
    // default). Off (a layer fading out), the pointer reaches them again and
    // they show their own cursors.
    void setHoldsPointer(bool holds);
    bool holdsPointer() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }

    QWidget *content() const { return m_content; }
    QWidget *host() const { return m_host; }

    // Hides the layer at once and deletes it later; emits closed() once.
    void close();
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closed();

protected:
    bool event(QEvent *event) override;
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
    // Watches the views beneath while the layer paints a region only and
    // holds the pointer.
    void updatePointerWatch();
    void keepPointerOff(bool on);
    // Starts watching a view of the host and the views inside it.
    void watchBeneath(QWidget *widget);
    void watchOne(QWidget *widget);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    bool m_closing = false;
    // While a key goes to the content: what it leaves comes back here.
    bool m_passingKey = false;
    // The layer paints a region only: the views beneath the rest of it are
    // kept from the pointer by a filter on each of them (the host's views
    // only: other objects are never looked at), and show the layer's cursor.
    bool m_pointerFilter = false;
    struct Watched
    {
        QPointer<QWidget> widget;
        // The view's own cursor before the layer's replaced it; none when
        // it had none (it showed its parent's) or keeps its own.
        bool replacedCursor = false;
        bool hadOwnCursor = false;
        QCursor ownCursor;
    };
    QList<Watched> m_watched;
    // Where each watched view is in m_watched.
    QHash<const QWidget *, qsizetype> m_watchedViews;
};
