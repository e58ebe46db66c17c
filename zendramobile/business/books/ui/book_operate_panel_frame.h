#pragma once

#include "ui_kit/widgets/movable_tab_panel.h"

#include <functional>

// The movable frame of the books' operation panels (an order's modify, a
// ticket's modify and close, a position's close), with a tab per title.
class BookOperatePanelFrame : public MovableTabPanel
{
    Q_OBJECT
public:
    // titles: text keys. onTabChanged runs after a tapped tab was selected.
    BookOperatePanelFrame(QStringList titles, int selected, std::function<void(int)> onTabChanged,
                          QWidget *parent = nullptr);

    // Opens a frame on the overlay of the context's window; nullptr when
    // there is none (the frame is then deleted).
    static BookOperatePanelFrame *open(QWidget *context, BookOperatePanelFrame *frame);

    // Selects a tab (as a tap does, with the callback).
    void selectTab(int index) override;

private:
    std::function<void(int)> m_onTabChanged;
};
