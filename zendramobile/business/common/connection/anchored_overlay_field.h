#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The content of an overlay that floats views at fixed distances from the
// window's edges (menus under the title bar, lists and the map above the
// status bar, bottom sheets) over a transparent field: a press that lands
// on the field and not on one of the views runs the outside action. The
// field fills its overlay; "start" and "end" follow the layout direction.
class AnchoredOverlayField : public QWidget
{
    Q_OBJECT
public:
    enum class Horizontal { start, end, centre };
    enum class Vertical { top, bottom };

    struct Anchor
    {
        Horizontal horizontal = Horizontal::start;
        // From the start or the end edge; ignored when centred.
        double horizontalOffset = 0;
        Vertical vertical = Vertical::top;
        // From the top or the bottom edge.
        double verticalOffset = 0;
        // Centred views grow no wider than this; others take their size hint.
        std::optional<double> maxWidth;
        // Centred views take the whole width up to maxWidth.
        bool fillWidth = false;
    };

    explicit AnchoredOverlayField(std::function<void()> onOutside, QWidget *parent = nullptr);

    // Takes the view over and floats it by the anchor.
    void addAnchored(QWidget *view, Anchor anchor);
    // Forgets and deletes the view (later, so it may be the caller).
    void removeAnchored(QWidget *view);
    bool holds(const QWidget *view) const;
    // Places the views again (after one changed its size hint).
    void relayout();

    // The physical place of a view of this size under the anchor in a field this big.
    static QRect placement(const QSize &fieldSize, bool rtl, const QSize &viewSize, const Anchor &anchor);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> view;
        Anchor anchor;
    };

    std::function<void()> m_onOutside;
    QList<Entry> m_entries;
    bool m_pressed = false;
};
