#pragma once

#include "business/books/time_select_type.h"
#include "res/text_style.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/text_input_formatter.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The filter inputs the book pages share (history, messages, the positions'
// close list). Each is a view built from what it is given; the callbacks are
// its only outputs.

// A borderless one-line field with the search key action, focused at once,
// 5 px of inner space at each side, the current language's direction and the
// hint "input_default" (Please input) unless given one.
struct FilterSearchArgs
{
    std::optional<TextStyle> textStyle;
    Qt::Alignment alignment = Qt::AlignLeading;
    std::optional<TextStyle> hintStyle;
    std::optional<QString> hintText;
    std::function<void(const QString &)> onChanged;
    std::function<void()> onTap;
    TextInputFormatter::List inputFormatters;
};

class FilterSearchCommon : public QLineEdit
{
    Q_OBJECT
public:
    explicit FilterSearchCommon(FilterSearchArgs args = {}, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    FilterSearchArgs m_args;
};

// The drop-down header of a filter: its title and an arrow; a tap flips the
// expanded flag and reports the new one. setExpanded() is the owner's flag,
// which wins at every build.
class BookExpandClickWidget : public HoverWidget
{
    Q_OBJECT
public:
    BookExpandClickWidget(const QString &title, bool expanded, std::function<void(bool)> onTap,
                          QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_expanded;
    std::function<void(bool)> m_onTap;
};

// The drop-down list of a filter or an input: one 30 px row per item (its
// text translated, or shown as it is for plain items), at most 142 px of rows with a scroll bar beyond, the
// current value marked, an optional search row on top.
//
// Use: BookExpandListWidgetArgs{items, current value, onSelected(index in
// the full list, item), search row, end alignment, width}; show it in an
// overlay at its anchor; the owner closes it in onSelected.
struct BookExpandListWidgetArgs
{
    QStringList items;
    // Items are text keys shown in the current language; lists of symbol
    // names and other plain texts turn this off so a name that happens to be
    // a text key is shown as it is.
    bool itemsAreTextKeys = true;
    std::optional<TextStyle> textStyle;
    QString currentValue;
    std::function<void(int, const QString &)> onSelected;
    bool showSearch = false;
    bool alignEnd = false;
    double width = 160;
};

class BookExpandListWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;
    static constexpr int kMaxListHeight = 142;
    static constexpr int kSearchRowHeight = 32;

    explicit BookExpandListWidget(BookExpandListWidgetArgs args, QWidget *parent = nullptr);

    // Whether two item texts name the same value: both numbers of the same
    // value ("5" and "5.0"), else the same text.
    static bool sameValue(const QString &a, const QString &b);
    // The height of the rows of n items.
    static int listHeight(int count);
    // The positions in the full list of the items containing text (lower case
    // compared); every item for an empty text.
    static QList<int> matching(const QStringList &items, const QString &text);

    QStringList shownItems() const;
    FilterSearchCommon *searchField() const { return m_search; }
    // What a tap on the shown row r does.
    void chooseShown(int row);

private:
    void fill(const QString &filter);

    BookExpandListWidgetArgs m_args;
    FilterSearchCommon *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    QList<int> m_shown;
};

// The month calendar of the history and message filters: 264 px wide, from
// three years before today to one month after it, opened on the month of the
// selected date (today when none). Its header has the words Prev and Next
// (never translated) around the month title; the weekday labels are the
// locale's short names cut to two characters.
//
// Use: CalendarSelectionView(selected date or none, onSelected(date)); the
// owner decides whether to pass the new date back with setSelectedDate().
class CalendarSelectionView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 264;

    explicit CalendarSelectionView(std::optional<QDate> selected,
                                   std::function<void(const QDate &)> onSelected, QWidget *parent = nullptr);

    // The weekday label of a day of the week (1 Monday .. 7 Sunday).
    static QString weekdayLabel(const QLocale &locale, int dayOfWeek);

    void setSelectedDate(std::optional<QDate> date);
    QCalendarWidget *calendar() const { return m_calendar; }
    QString monthTitle() const;
    QStringList weekdayLabels() const;
    void showPreviousMonth();
    void showNextMonth();
    // What a tap on a day does.
    void chooseDay(const QDate &date);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshHeader();
    void applyTheme();

    std::function<void(const QDate &)> m_onSelected;
    QCalendarWidget *m_calendar;
    QLabel *m_title;
    QList<QLabel *> m_weekdays;
};

// The start and end date fields of the history and message filters, written
// "MM/dd/yyyy". A tap on a field reports that field's date (none when its text
// is no date) with start or end; the pages open their calendar on that tap.
// What the trader types is replaced at the next setDates().
class TimeRangeInputWidget : public QWidget
{
    Q_OBJECT
public:
    TimeRangeInputWidget(std::function<void(std::optional<QDateTime>, TimeSelectType)> onTap,
                         QWidget *parent = nullptr);

    // Writes the given dates into their fields (a field without a date keeps its text).
    void setDates(std::optional<QDateTime> start, std::optional<QDateTime> end);
    FilterSearchCommon *startField() const { return m_start; }
    FilterSearchCommon *endField() const { return m_end; }
    void tapField(TimeSelectType type);

private:
    // The fields in the card colour of the theme on show.
    void applyFieldColors();

    std::function<void(std::optional<QDateTime>, TimeSelectType)> m_onTap;
    FilterSearchCommon *m_start;
    FilterSearchCommon *m_end;
};
