#pragma once

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <optional>

class AppTimer;
class HoverExitWatch;

// Base of the views that react to the mouse. It keeps one flag, whether the
// pointer is over the view: entering sets it, leaving clears it, each change
// repaints the view (and calls hoverChanged()); nothing else sets it. While it
// is set, a pointer move anywhere outside the view, or the pointer leaving the
// window, clears it too: the toolkit sends no leave to a view it entered by
// itself when a layer over it went away, and the highlight would stay. A click
// (press and release inside with the left button) runs the tap action; when a
// double-tap action is given, a single tap waits for the double-click interval
// so that a double click runs only the double-tap action.
//
// A view with a tap action is a button for the keyboard too: Tab reaches it
// (a click does not take the focus, so an edit beside it keeps its text
// cursor), Space, Enter and Return run the tap action, a focus ring in the
// theme's colour is drawn over whatever the view paints, and assistive tools
// see a button with the accessible name the view was given (or another role
// the view was given: a menu item, a page tab, a check box).
class HoverWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HoverWidget(QWidget *parent = nullptr);
    ~HoverWidget() override;

    bool isHovered() const { return m_hovered; }

    void setOnTap(std::function<void()> onTap);
    bool hasTapAction() const { return bool(m_onTap); }
    // What assistive tools call the view (a menu entry, a page tab, a check
    // box); a button by default. A view given a role is seen by them even
    // without a tap action.
    void setAccessibleRole(QAccessible::Role role) { m_accessibleRole = role; }
    std::optional<QAccessible::Role> accessibleRole() const { return m_accessibleRole; }
    // A check box's mark and a page tab's choice, as assistive tools read
    // them: the view's owner answers for its current value.
    void setAccessibleChecked(std::function<bool()> checked) { m_accessibleChecked = std::move(checked); }
    void setAccessibleSelected(std::function<bool()> selected) { m_accessibleSelected = std::move(selected); }
    std::optional<bool> accessibleChecked() const
    {
        return m_accessibleChecked ? std::optional<bool>(m_accessibleChecked()) : std::nullopt;
    }
    std::optional<bool> accessibleSelected() const
    {
        return m_accessibleSelected ? std::optional<bool>(m_accessibleSelected()) : std::nullopt;
    }
    // Runs the tap action as a click would, when taps are enabled now.
    void press();
    void setOnDoubleTap(std::function<void()> onDoubleTap) { m_onDoubleTap = std::move(onDoubleTap); }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    // Called after the flag changed, before the repaint.
    virtual void hoverChanged() {}
    // Whether a tap may run now (a disabled button answers false).
    virtual bool tapEnabled() const { return true; }

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setHovered(bool hovered);
    void runTap();

    friend class HoverExitWatch;

    bool m_hovered = false;
    HoverExitWatch *m_exitWatch = nullptr;
    bool m_pressed = false;
    bool m_doubleClickPending = false;
    std::function<void()> m_onTap;
    std::function<void()> m_onDoubleTap;
    AppTimer *m_singleTapDelay = nullptr;
    QWidget *m_focusRing = nullptr;
    std::optional<QAccessible::Role> m_accessibleRole;
    std::function<bool()> m_accessibleChecked;
    std::function<bool()> m_accessibleSelected;
};
