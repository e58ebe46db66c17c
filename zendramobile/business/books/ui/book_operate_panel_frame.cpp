/*
 * Connects a movable, tabbed panel to a callback per tab: a valid index is selected in the base
 * first and then passed on, so the callback already finds the new selection in place.
 */
#include "business/books/ui/book_operate_panel_frame.h"

#include "ui_kit/widgets/overlay_layer.h"

BookOperatePanelFrame::BookOperatePanelFrame(QStringList titles, int selected,
                                             std::function<void(int)> onTabChanged, QWidget *parent)
    : MovableTabPanel(QStringLiteral("bookOperatePanelFrame"), QStringLiteral("bookOperatePanelClose"),
                      parent)
    , m_onTabChanged(std::move(onTabChanged))
{
    setObjectName(QStringLiteral("bookOperatePanel"));
    setTabs(std::move(titles), selected);
}

BookOperatePanelFrame *BookOperatePanelFrame::open(QWidget *context, BookOperatePanelFrame *frame)
{
    if (!OverlayLayer::open(context, frame)) {
        return nullptr;
    }
    return frame;
}

void BookOperatePanelFrame::selectTab(int index)
{
    // An index outside 0 to tabCount() - 1 keeps the selection and runs no callback.
    if (index < 0 || index >= tabCount()) {
        return;
    }
    MovableTabPanel::selectTab(index);
    if (m_onTabChanged) {
        m_onTabChanged(index);
    }
}
