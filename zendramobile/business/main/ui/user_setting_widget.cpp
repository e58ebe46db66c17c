/*
 * Builds a drop-down menu from a list of row data and runs it by pointer and keyboard. The menu
 * owns the data; each row view holds only its index and reads title, state and actions through the
 * menu. Pointer entry, focus and keys all end in one highlighted title, which the rows compare
 * with their own when painting. Row keys go to the menu's rowKey, which moves the focus, opens a
 * sub-menu or returns to the parent menu. Actions may delete the menu, so they are copied before
 * the call.
 */
#include "business/main/ui/user_setting_widget.h"

#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/colors/title_bar_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/zd_color.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

namespace {

// Measuring and painting share this style, so the width a row asks for fits the text it draws.
TextStyle rowTextStyle()
{
    return CurrentTheme::data()
        .textTheme.titleSmall.value_or(TextStyle())
        .withFontFamily(AppFonts::robotoRegular);
}

// Assistive tools see the menu as a menu (its rows are menu items).
QAccessibleInterface *menuAccessible(const QString &, QObject *object)
{
    auto *menu = qobject_cast<UserSettingWidget *>(object);
    // Null for other objects lets Qt go on looking for an interface elsewhere.
    return menu ? new QAccessibleWidget(menu, QAccessible::PopupMenu) : nullptr;
}

} // namespace

UserSettingWidget::UserSettingWidget(QList<SettingWidgetData> rows, QWidget *parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
{
    // The static's initialiser runs once, with the first menu built; later menus skip it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(menuAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setObjectName(QStringLiteral("userSettingMenu"));
    m_viewState.build();
    // View i shows m_rows[i] for the menu's whole life; neither list changes after the
    // constructor.
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *row = new UserSettingRowView(this, i);
        m_rowViews.append(row);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_viewState.build();
        updateGeometry();
        update();
    });
    // Translated texts have new widths, so the size hint must be asked for again.
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        updateGeometry();
        placeRows();
    });
    // The size comes first because placeRows takes the menu's width. A hidden widget gets its
    // resize event only when shown, hence the explicit call.
    resize(sizeHint());
    placeRows();
}

UserSettingRowView *UserSettingWidget::rowView(const QString &title) const
{
    for (UserSettingRowView *row : m_rowViews) {
        if (row->data().title == title) {
            return row;
        }
    }
    return nullptr;
}

// Five rows, the widest asking for 131, give 131 by 200; with the widest at 101 the minimum of 108
// holds.
QSize UserSettingWidget::sizeHint() const
{
    double width = kMinWidth;
    for (const UserSettingRowView *row : m_rowViews) {
        width = std::max<double>(width, row->sizeHint().width());
    }
    return QSize(qCeil(width), qCeil(kRowHeight * m_rows.size()));
}

void UserSettingWidget::placeRows()
{
    for (int i = 0; i < m_rowViews.size(); ++i) {
        m_rowViews[i]->setGeometry(0, int(i * kRowHeight), width(), int(kRowHeight));
    }
}

void UserSettingWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

void UserSettingWidget::onRowEntered(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    // Set before the action runs, so code called from it already sees this row as the highlighted
    // one.
    m_hoveredTitle = m_rows[index].title;
    // The hover action may rebuild the menus around this one.
    const std::function<void()> onHover = m_rows[index].onHover;
    if (onHover) {
        onHover();
    }
    // All rows repaint, as both the old and the new highlighted row change their ground.
    for (UserSettingRowView *row : std::as_const(m_rowViews)) {
        row->update();
    }
}

// Moves the highlight without the row's hover action, so a focus move by keyboard opens no
// sub-menu.
void UserSettingWidget::highlight(int index)
{
    if (index < 0 || index >= m_rows.size() || m_hoveredTitle == m_rows[index].title) {
        return;
    }
    m_hoveredTitle = m_rows[index].title;
    for (UserSettingRowView *row : std::as_const(m_rowViews)) {
        row->update();
    }
}

// The highlight is kept as a title, not an index: of two rows with equal titles both would be
// painted highlighted, and the first is answered here.
int UserSettingWidget::highlightedIndex() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].title == m_hoveredTitle) {
            return i;
        }
    }
    return -1;
}

void UserSettingWidget::focusRow(int index)
{
    if (index < 0 || index >= m_rowViews.size()) {
        return;
    }
    highlight(index);
    m_rowViews[index]->setFocus(Qt::OtherFocusReason);
}

// Answers whether the row leads to a sub-menu, not whether one opened: true also when the opener
// gave null or this menu was deleted meanwhile. The caller then leaves the row's tap action alone.
bool UserSettingWidget::enterSubMenu(int index)
{
    const std::function<UserSettingWidget *()> open = m_rows[index].openSubMenu;
    if (!open) {
        return false;
    }
    // Opening runs outside code that may delete this menu; the guarded pointer tells before any
    // member is touched again.
    const QPointer<UserSettingWidget> self(this);
    UserSettingWidget *sub = open();
    if (!self || !sub) {
        return true;
    }
    highlight(index);
    // Set only here, so a sub-menu opened by the pointer has no parent until the keyboard enters
    // it.
    sub->m_parentMenu = this;
    // The chosen value when there is one, else the first row.
    int start = 0;
    for (int i = 0; i < sub->m_rows.size(); ++i) {
        if (sub->m_rows[i].singleChoice && sub->m_rows[i].selected) {
            start = i;
        }
    }
    sub->focusRow(start);
    return true;
}

void UserSettingWidget::backToParent()
{
    const QPointer<UserSettingWidget> parent = m_parentMenu;
    if (!parent) {
        return;
    }
    // The focus goes back first: closing deletes this menu.
    parent->focusRow(std::max(0, parent->highlightedIndex()));
    if (parent->m_closeSubMenus) {
        parent->m_closeSubMenus();
    }
}

bool UserSettingWidget::rowKey(int index, QKeyEvent *event)
{
    // Shift is let through because Shift+Tab arrives as Backtab with Shift held, and the keypad
    // flag because keypad keys carry it. Combinations with Ctrl, Alt or Meta are left to others.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        return false;
    }
    const int count = int(m_rows.size());
    const Qt::Key forward = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    const Qt::Key back = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
    const int key = event->key();
    const auto moveTo = [this](int to) {
        // A sub-menu the pointer opened closes as the highlight moves on.
        if (m_closeSubMenus) {
            m_closeSubMenus();
        }
        focusRow(to);
    };
    if (key == Qt::Key_Down) {
        // Wraps at both ends. With 5 rows, Down on row 4 gives (4 + 1) % 5 = 0, and Up on row 0
        // gives (0 + 5 - 1) % 5 = 4; adding count keeps the sum from going negative. The key comes
        // from a row, so count is at least 1.
        moveTo((index + 1) % count);
    } else if (key == Qt::Key_Up) {
        moveTo((index + count - 1) % count);
    } else if (key == Qt::Key_Home || key == Qt::Key_PageUp) {
        moveTo(0);
    } else if (key == Qt::Key_End || key == Qt::Key_PageDown) {
        moveTo(count - 1);
    } else if (key == forward) {
        // The answer is ignored: on a row without a sub-menu the key does nothing but still counts
        // as used.
        enterSubMenu(index);
    } else if (key == back) {
        backToParent();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // A held key is swallowed, so the action runs once per press.
        if (event->isAutoRepeat()) {
            return true;
        }
        if (!enterSubMenu(index)) {
            // The copy keeps the callable alive if the action deletes this menu and its rows.
            const std::function<void()> onTap = m_rows[index].onTap;
            if (onTap) {
                onTap();
            }
        }
    } else if (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // A sub-menu entered by keyboard returns to its parent; otherwise the escape action runs.
        // With neither, the key is still used up.
        if (m_parentMenu) {
            backToParent();
        } else if (m_onEscape) {
            const std::function<void()> onEscape = m_onEscape;
            onEscape();
        }
    } else {
        return false;
    }
    return true;
}

void UserSettingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), TitleBarColors::menuBackground());
}

// ---- row ------------------------------------------------------------------------

UserSettingRowView::UserSettingRowView(UserSettingWidget *menu, int index)
    : HoverWidget(menu)
    , m_menu(menu)
    , m_index(index)
{
    setObjectName(QStringLiteral("userSettingRow"));
    setOnTap([this] {
        const std::function<void()> onTap = data().onTap;
        if (onTap) {
            onTap();
        }
    });
    // Every row takes the keyboard, also one that only leads to a sub-menu;
    // the menu moves the focus between its rows.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleRole(QAccessible::MenuItem);
    const auto name = [this] {
        setAccessibleName(text());
    };
    name();
    connect(&Message::instance(), &Message::languageChanged, this, name);
}

void UserSettingRowView::keyPressEvent(QKeyEvent *event)
{
    if (m_menu->rowKey(m_index, event)) {
        event->accept();
        return;
    }
    // QWidget ignores the key, so it travels on to the parent widget.
    QWidget::keyPressEvent(event);
}

void UserSettingRowView::focusInEvent(QFocusEvent *event)
{
    HoverWidget::focusInEvent(event);
    // Keeps the focused and the highlighted row the same, however the focus arrived.
    m_menu->highlight(m_index);
}

// On false, Qt hands Tab and Backtab to keyPressEvent instead of moving the focus, which is how
// they reach rowKey.
bool UserSettingRowView::focusNextPrevChild(bool)
{
    return false;
}

const SettingWidgetData &UserSettingRowView::data() const
{
    return m_menu->m_rows.at(m_index);
}

QString UserSettingRowView::text() const
{
    // A title that is no key (a language's own name) comes back unchanged.
    return Message::text(data().title);
}

bool UserSettingRowView::isHighlighted() const
{
    return m_menu->hoveredTitle() == data().title;
}

// A plain row starts its text at 8, a chosen one at 8 + 18 + 8 = 34, and an unchosen one at 8 + 24
// = 32.
double UserSettingRowView::textStart() const
{
    if (!data().singleChoice) {
        return UserSettingWidget::kInset;
    }
    return UserSettingWidget::kInset + (data().selected
                                            ? UserSettingWidget::kRadioSize + UserSettingWidget::kInset
                                            : UserSettingWidget::kBlankWidth);
}

QSize UserSettingRowView::sizeHint() const
{
    // An unchosen row with a text 60.5 wide asks for 32 + 60.5 + 8 = 100.5, rounded up to 101 so
    // the text is not cut.
    const QFontMetricsF metrics(rowTextStyle().font(font()));
    return QSize(qCeil(textStart() + metrics.horizontalAdvance(text()) + UserSettingWidget::kInset),
                 qCeil(UserSettingWidget::kRowHeight));
}

void UserSettingRowView::hoverChanged()
{
    if (isHovered()) {
        m_menu->onRowEntered(m_index);
    }
}

void UserSettingRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isHighlighted()) {
        painter.fillRect(rect(), ZDColor::expandListHoverColor());
    }
    const double inset = UserSettingWidget::kInset;
    if (data().singleChoice && data().selected) {
        const double size = UserSettingWidget::kRadioSize;
        AssetImageOptions options;
        options.mirrored = isRightToLeft();
        // In a row 40 high the mark's top is at (40 - 18) / 2 = 11.
        AssetImage::paint(painter, RtlGeometry::rect(this, QRectF(inset, (height() - size) / 2, size, size)),
                          DesktopImages::commonRadioSelect(), options);
    }
    const TextStyle style = rowTextStyle();
    painter.setFont(style.font(font()));
    painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
    const double start = textStart();
    // Coordinates count from the start edge. A chosen row 108 wide leaves 108 - 34 - 8 = 66 for
    // the text; the lower bound of 0 keeps a very narrow row from giving a negative width.
    const QRectF textBox = RtlGeometry::rect(
        this, QRectF(start, inset, std::max(0.0, width() - start - inset), height() - 2 * inset));
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading, text());
}
