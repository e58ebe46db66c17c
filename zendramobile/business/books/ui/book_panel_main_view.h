#pragma once

#include "business/shell/global_data_manager.h"

#include <QHash>
#include <QList>
#include <QWidget>

struct SessionContext;

class BookDeveloperMenu;
class BookPanelPageMakers;
class BookPanelTabBar;
class BookPanelViewModel;
class GlobalDataManager;
class HoverWidget;
class QStackedWidget;

// The book panel under the chart: a tab strip (its set from the trading
// server and the execution mode) above the pages, each built when first shown
// and then kept. The chosen tab goes to GlobalDataManager, so the book data
// managers know which book is visible, and the chosen book refreshes its live
// cells; then the pages that listen are told the tab (BookPanelViewModel).
// The books' questions and the ticket close go through the context's book
// hooks (the desktop ones, made with the first panel where the context has
// none). The decoration image at the end
// of the tab strip hides the developer menu (builds with that option only).
class BookPanelMainView : public QWidget
{
    Q_OBJECT
public:
    BookPanelMainView(SessionContext &context, QWidget *parent = nullptr);
    ~BookPanelMainView() override;

    const QList<BookPanelTitleType> &titleTypes() const { return m_types; }
    BookPanelTabBar *tabBar() const { return m_tabs; }
    BookDeveloperMenu *developerMenu() const { return m_developer; }
    BookPanelViewModel *viewModel() const { return m_viewModel; }
    QWidget *decoration() const;
    int currentIndex() const;
    // The page of a tab, built on first use.
    QWidget *page(int index);
    // What a tap on tab i does.
    void selectTab(int index);

private:
    void applyTheme();

    GlobalDataManager &m_global;
    // The session's makers of the pages other features own.
    const BookPanelPageMakers &m_pageMakers;
    QList<BookPanelTitleType> m_types;
    BookPanelViewModel *m_viewModel;
    BookPanelTabBar *m_tabs = nullptr;
    BookDeveloperMenu *m_developer;
    HoverWidget *m_decoration = nullptr;
    QStackedWidget *m_stack;
    QHash<int, QWidget *> m_pages;
};
