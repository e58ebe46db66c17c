#pragma once

#include <QString>
#include <QStringList>

class FilterPopupHost;
class FilterSearchCommon;
class QPushButton;
class QWidget;
class TimeRangeInputWidget;

// What the pages with a filter bar over a table (History, Messages) share:
// the look of the page, its bar and the bar's scroll area, the boxed input
// field and the flat buttons; the texts of the bar; the busy indicator in
// the page's centre.
namespace FilterBarPage {

// The object names the style sheet reaches.
struct Names
{
    QString page;
    QString bar;
    QString barScroll;
    QString inputBox;
    // The flat buttons: the search button first.
    QStringList buttons;
};

// Gives the page the current theme: its style sheet (the shared rules, then
// `extraRules`), the date fields their fill, and closes the open pop-up,
// which was made in the theme before.
void applyTheme(QWidget *page, const Names &names, TimeRangeInputWidget *dates, FilterPopupHost *popups,
                const QString &extraRules = {});

// The bar's texts in the current language; the open pop-up closes, since
// lists show the texts of the language they were opened in.
void retranslate(QPushButton *search, FilterSearchCommon *field, const QString &hint,
                 FilterPopupHost *popups);

// Keeps the busy indicator in the centre of its page.
void centreBusy(QWidget *busy);

} // namespace FilterBarPage
