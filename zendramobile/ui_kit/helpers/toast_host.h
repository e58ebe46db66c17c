#pragma once

#include "res/text_style.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// How one centred toast looks.
struct ToastStyle
{
    QColor background;
    TextStyle textStyle;
    double radius = 10;
};

// The layer of brief centred notices above every page. Toasts stack in the
// middle of the frame, an earlier one is not dismissed by a new one, each
// fades in and out in 250 ms and goes after its own duration. The layer
// lets every click through to the page beneath it, and is shown only while
// it holds a toast: an empty layer over the whole frame would be painted
// along with every repaint beneath it.
class ToastHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr int animationMs = 250;

    explicit ToastHost(QWidget *parent = nullptr);
    ~ToastHost() override;

    // The application frame's layer, or nullptr while there is none.
    static ToastHost *current();

    // The host's own look: black at 87 % behind white text.
    static ToastStyle defaultStyle();

    void showToast(const QString &text, int durationSeconds, const ToastStyle &style);
    void showToast(const QString &text, int durationSeconds)
    {
        showToast(text, durationSeconds, defaultStyle());
    }

    // The texts shown now, oldest first.
    QStringList texts() const;

    // Shows the layer only while it holds a toast.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void followParent();

    QVBoxLayout *m_column = nullptr;
    // Toasts not yet faded out.
    int m_shown = 0;
    QPointer<QWidget> m_watchedParent;
};
