#pragma once

class QStyle;
class QWidget;

// The scroll-bar look of the application: every scroll bar shows its track,
// with the thumb in ZDColor::thumbColor() and no arrow buttons.
class CustomScrollBarTheme
{
public:
    static constexpr int kThickness = 8;

    // Gives every scroll bar inside the view (the view included) the look.
    static void apply(QWidget *view);
    // The style the scroll bars get (one for the whole run).
    static QStyle *style();
};
