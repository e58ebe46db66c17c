/*
 * Shared styling, relabelling and centring for pages with a filter bar, written as free functions
 * that keep no state. The page passes in its widgets and object names, and both the theme and the
 * language path end by closing the popups.
 */
#include "business/history/ui/filter_bar_page.h"

#include "business/books/ui/book_filter_widgets.h"
#include "business/history/ui/filter_popup_host.h"
#include "core/languages/message_utils.h"
#include "res/current_theme.h"

#include <QPushButton>

namespace FilterBarPage {

void applyTheme(QWidget *page, const Names &names, TimeRangeInputWidget *dates, FilterPopupHost *popups,
                const QString &extraRules)
{
    const ThemeData &theme = CurrentTheme::data();
    const QColor text = theme.primaryTextTheme.displayMedium.value_or(TextStyle()).colorOr(Qt::white);
    QStringList buttons;
    QStringList hovered;
    // Every button needs its own ":hover" selector, because a suffix on the joined list would
    // apply to the last name only.
    for (const QString &name : names.buttons) {
        buttons.append(QStringLiteral("QPushButton#") + name);
        hovered.append(QStringLiteral("QPushButton#") + name + QStringLiteral(":hover"));
    }
    // The two templates are filled separately, so their placeholder numbers start again at %1.
    // extraRules is appended after substitution: a percent sign in it stays as written, and its
    // rules win over equally specific ones above.
    page->setStyleSheet(
        QStringLiteral("QWidget#%1, QWidget#%2, QScrollArea#%3 { background: %5; }"
                       "QScrollArea#%3 { border: none; border-bottom: 1px solid %6; }"
                       "QWidget#%4 { background: %7; border-radius: 2px; }")
            .arg(names.page, names.bar, names.barScroll, names.inputBox, theme.scaffoldColor.name(),
                 theme.dividerColor.name(), theme.cardColor.name()) +
        QStringLiteral("%1 { background: %3; color: %4; border: none; border-radius: 2px; font-size: 14px; }"
                       "%2 { background: %5; }")
            .arg(buttons.join(QStringLiteral(", ")), hovered.join(QStringLiteral(", ")),
                 theme.cardColor.name(), text.name(), theme.hoverColor.name()) +
        extraRules);
    // The date fields take their fill when they are made; give them the new one.
    for (FilterSearchCommon *field : {dates->startField(), dates->endField()}) {
        field->setStyleSheet(QStringLiteral("background: %1;").arg(theme.cardColor.name()));
    }
    popups->close();
}

void retranslate(QPushButton *search, FilterSearchCommon *field, const QString &hint, FilterPopupHost *popups)
{
    field->setPlaceholderText(hint);
    search->setText(Message::text(QStringLiteral("search")));
    popups->close();
}

void centreBusy(QWidget *busy)
{
    // The bar must be a direct child of the page, as its position is in the parent's coordinates
    // and the parent is used without a null check.
    const QWidget *page = busy->parentWidget();
    busy->move((page->width() - busy->width()) / 2, (page->height() - busy->height()) / 2);
}

} // namespace FilterBarPage
