#pragma once

#include "res/text_style.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CommonHoverButton;
class CustomWlImage;
class QLabel;

// What the alert box shows, with every default already resolved.
struct MovableAlertBoxContent
{
    QString message;
    QString iconPath;
    QString confirmText;
    QString cancelText;
    bool onlySingle = false;
    TextStyle textStyle;
    TextStyle confirmStyle;
    std::function<void()> okCallBack;
};

// The box of the desktop alert: an icon and one line of message over one
// button (confirm) or two (confirm and cancel). Either button closes the
// alert; confirm then runs the callback. For the keyboard confirm is the
// default button: it has the focus when the box opens, and Enter confirms
// wherever the focus is in the box; Escape cancels a question and confirms
// a one-button alert (its only answer).
class MovableAlertBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTopGap = 25;
    static constexpr int kIconSize = 30;
    static constexpr int kIconGap = 8;
    static constexpr int kButtonGap = 13;
    static constexpr int kButtonWidth = 104;
    static constexpr int kButtonHeight = 36;
    // Each button stands this far from the middle of a two-button row.
    static constexpr int kButtonsFromMiddle = 8;

    explicit MovableAlertBox(MovableAlertBoxContent content, QWidget *parent = nullptr);

    QString message() const { return m_content.message; }
    QString iconPath() const { return m_content.iconPath; }
    bool isSingle() const { return m_content.onlySingle; }
    CommonHoverButton *confirmButton() const { return m_confirm; }
    // nullptr in a single-button box.
    CommonHoverButton *cancelButton() const { return m_cancel; }
    CustomWlImage *icon() const { return m_icon; }
    QLabel *messageLabel() const { return m_message; }

    // The overlay and floating panel that hold the box (set by the dialog).
    void setHolders(OverlayLayer *layer, PositionChangeableByDraggingWidget *panel);
    OverlayLayer *layer() const { return m_layer; }
    PositionChangeableByDraggingWidget *floatingPanel() const { return m_panel; }
    bool isOpen() const;

    void confirm();
    void cancel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void closeBox();

    MovableAlertBoxContent m_content;
    CustomWlImage *m_icon = nullptr;
    QLabel *m_message = nullptr;
    CommonHoverButton *m_confirm = nullptr;
    CommonHoverButton *m_cancel = nullptr;
    QPointer<OverlayLayer> m_layer;
    QPointer<PositionChangeableByDraggingWidget> m_panel;
};
