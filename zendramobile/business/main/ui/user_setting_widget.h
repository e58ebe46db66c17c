#pragma once

#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/view_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// One row of a title-bar menu.
struct SettingWidgetData
{
    // A text key, or a text that is no key (the language names); translated when shown.
    QString title;
    // The row has a selection column in front of its text.
    bool singleChoice = false;
    // The row is the chosen value (meaningful with singleChoice only).
    bool selected = false;
    std::function<void()> onTap;
    std::function<void()> onHover;
    // A row that leads to a sub-menu: opens it (as the hover does) and answers
    // it, for the keyboard to move into.
    std::function<class UserSettingWidget *()> openSubMenu;
};

class UserSettingRowView;

// A drop-down menu of the title bar (the settings menu, its language and
// theme sub-menus, the place-order menu): rows 40 high in list order, as wide
// as the widest row but at least 108. The row the pointer entered last is
// highlighted (leaving the menu keeps it so); entering a row runs its hover
// action, clicking it its tap action.
//
// From the keyboard it is a menu as the platform's are: the focused row is the
// highlighted one; Up and Down (Home, End) move it, Enter, Return and Space run
// the row (or open its sub-menu), Right opens a row's sub-menu and Left closes
// a sub-menu back to its row (mirrored right to left), Escape closes the menu
// (a sub-menu back to its row). Assistive tools see menu items named by their
// texts.
class UserSettingWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMinWidth = 108;
    static constexpr double kRowHeight = 40;
    static constexpr double kInset = 8;
    static constexpr double kRadioSize = 18;
    static constexpr double kBlankWidth = 24;

    explicit UserSettingWidget(QList<SettingWidgetData> rows, QWidget *parent = nullptr);

    const QList<SettingWidgetData> &rows() const { return m_rows; }
    QString hoveredTitle() const { return m_hoveredTitle; }
    // The row views, in list order.
    const QList<UserSettingRowView *> &rowViews() const { return m_rowViews; }
    UserSettingRowView *rowView(const QString &title) const;

    // Focuses and highlights a row (the keyboard's way in).
    void focusRow(int index);
    // The highlighted row's index, or -1.
    int highlightedIndex() const;
    // What Escape does in a menu that is no sub-menu: close it and give the
    // focus back to its button.
    void setOnEscape(std::function<void()> onEscape) { m_onEscape = std::move(onEscape); }
    // Closes the sub-menus this menu's rows opened (a keyboard move to
    // another row, Left out of a sub-menu).
    void setCloseSubMenus(std::function<void()> close) { m_closeSubMenus = std::move(close); }
    UserSettingWidget *parentMenu() const { return m_parentMenu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class UserSettingRowView;
    void onRowEntered(int index);
    void placeRows();
    void highlight(int index);
    // A key pressed on row `index`; answers whether the menu used it.
    bool rowKey(int index, QKeyEvent *event);
    bool enterSubMenu(int index);
    void backToParent();

    QList<SettingWidgetData> m_rows;
    QList<UserSettingRowView *> m_rowViews;
    QString m_hoveredTitle;
    std::function<void()> m_onEscape;
    std::function<void()> m_closeSubMenus;
    QPointer<UserSettingWidget> m_parentMenu;

private:
    ViewState m_viewState{this};
};

// One row of a UserSettingWidget: the selection column when the row has one,
// the translated title, and the highlight of the row entered last.
class UserSettingRowView : public HoverWidget
{
    Q_OBJECT
public:
    UserSettingRowView(UserSettingWidget *menu, int index);

    const SettingWidgetData &data() const;
    QString text() const;
    bool isHighlighted() const;
    // Where the text starts, measured from the row's start edge.
    double textStart() const;

    QSize sizeHint() const override;

protected:
    void hoverChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Tab leaves the menu as Escape does, not to the page under it.
    bool focusNextPrevChild(bool next) override;

private:
    UserSettingWidget *m_menu;
    int m_index;
};
