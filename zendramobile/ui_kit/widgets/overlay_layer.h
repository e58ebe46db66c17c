#pragma once

#include <QPointer>
#include <QWidget>

// The overlay host: a layer laid over the view that shows the pages (the page
// navigator that encloses the context, else the context's window), covering it
// whole, following its size and staying above pages pushed later. The layer is
// modal: the pointer never reaches the views beneath it, and it takes the
// keyboard focus from them: Tab and Shift+Tab go round the layer's own
// controls and never reach a view beneath it, and a key pressed while the
// layer itself has the focus goes to its content (Escape closes a panel).
// Closing gives the focus back to the control that had it before. Dialogs, sheets and the loading
// overlay live in one each; closing the layer deletes it with its content.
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
    OverlayLayer(QWidget *host, QWidget *content);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_focusBefore;
    bool m_closing = false;
    // While a key goes to the content: what it leaves comes back here.
    bool m_passingKey = false;
};
