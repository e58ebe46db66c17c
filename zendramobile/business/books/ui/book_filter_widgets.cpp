/*
 * Builds the small input widgets with which the book pages filter their lists: a text field, a
 * drop-down header with its list, a month calendar and a pair of date fields. The text field is
 * the shared part, serving as the search row of the list and as both date fields. User input
 * travels from a widget's event through one method that checks or maps it, and then to the owner's
 * callback. Setters called by the owner change only what is shown and do not report back. Colours
 * come from CurrentTheme, and the field, the calendar and the date pair also restyle themselves
 * when the theme changes.
 */
#include "business/books/ui/book_filter_widgets.h"

#include "core/languages/message_utils.h"
#include "core/utils/string_utils.h"
#include "core/utils/time_utils.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// The first style present wins: the caller's, then the theme's, then a default TextStyle, so
// callers can use the result without testing it.
TextStyle orDefault(const std::optional<TextStyle> &style, const std::optional<TextStyle> &fallback)
{
    return style ? *style : fallback.value_or(TextStyle());
}

QString cssColor(const QColor &color)
{
    // The #AARRGGBB form keeps the alpha channel, which plain #RRGGBB would drop: black at half
    // opacity becomes #80000000. Qt style sheets read this form.
    return color.name(QColor::HexArgb);
}

// One row of the drop-down list.
class ExpandListRow final : public HoverWidget
{
public:
    ExpandListRow(const QString &text, bool marked, bool alignEnd, const TextStyle &style, QWidget *parent)
        : HoverWidget(parent)
        , m_text(text)
        , m_marked(marked)
        , m_alignEnd(alignEnd)
        , m_style(style)
    {
        setFixedHeight(BookExpandListWidget::kRowHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ThemeData &theme = CurrentTheme::data();
        // The mark goes before the hover colour, so the current value looks the same under the
        // pointer.
        if (m_marked) {
            const QColor marked = theme.colorScheme.onSecondaryContainer.isValid()
                                      ? theme.colorScheme.onSecondaryContainer
                                      : theme.colorScheme.onSecondary;
            painter.fillRect(rect(), marked);
        } else if (isHovered()) {
            painter.fillRect(rect(), theme.hoverColor);
        }
        painter.setFont(m_style.font(font()));
        painter.setPen(m_style.colorOr(theme.colorScheme.secondary));
        // The rectangle is laid out as for left-to-right and then passed through RtlGeometry. In a
        // row 160 px wide, end-aligned text gets 0 to 148, which leaves 12 px at the end; other
        // text gets 8 to 160.
        const QRectF logical =
            m_alignEnd ? QRectF(0, 0, width() - 12, height()) : QRectF(8, 0, width() - 8, height());
        painter.drawText(RtlGeometry::rect(this, logical),
                         Qt::AlignVCenter | (m_alignEnd ? Qt::AlignTrailing : Qt::AlignLeading), m_text);
    }

private:
    QString m_text;
    bool m_marked;
    bool m_alignEnd;
    TextStyle m_style;
};

} // namespace

// ---- FilterSearchCommon --------------------------------------------------------------------

FilterSearchCommon::FilterSearchCommon(FilterSearchArgs args, QWidget *parent)
    : QLineEdit(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("filterSearch"));
    setFrame(false);
    setAlignment(m_args.alignment | Qt::AlignVCenter);
    setTextMargins(5, 0, 5, 0);
    if (!m_args.inputFormatters.empty()) {
        TextInputFormatter::attach(this, m_args.inputFormatters);
    }
    if (m_args.onChanged) {
        // textEdited fires only for the user's edits, not for setText(), so an owner that writes
        // the field from code gets no onChanged call for it.
        connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { m_args.onChanged(text); });
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &FilterSearchCommon::applyStyle);
    // A language change needs the same pass as a theme change, since applyStyle() also sets the
    // translated hint and the layout direction.
    connect(&Message::instance(), &Message::languageChanged, this, &FilterSearchCommon::applyStyle);
    applyStyle();
    setFocus();
}

void FilterSearchCommon::applyStyle()
{
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style = orDefault(m_args.textStyle, theme.textTheme.displayMedium);
    setFont(style.font(QFont()));
    const TextStyle hint = orDefault(m_args.hintStyle, theme.textTheme.labelLarge);
    // Only an absent hint falls back to the default text. A hint that is given but empty stays
    // empty, which is how the date fields show none.
    setPlaceholderText(m_args.hintText.value_or(Message::text(QStringLiteral("input_default"))));
    QPalette colors = palette();
    colors.setColor(QPalette::Text, style.colorOr(theme.colorScheme.secondary));
    colors.setColor(QPalette::PlaceholderText, hint.colorOr(theme.disabledColor));
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setLayoutDirection(QGuiApplication::layoutDirection());
}

void FilterSearchCommon::mousePressEvent(QMouseEvent *event)
{
    // The base class handles the press first, so the field has already placed its cursor when
    // onTap runs. Other mouse buttons keep their normal effect and do not count as a tap.
    QLineEdit::mousePressEvent(event);
    if (m_args.onTap && event->button() == Qt::LeftButton) {
        m_args.onTap();
    }
}

void FilterSearchCommon::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
}

// ---- BookExpandClickWidget -----------------------------------------------------------------

BookExpandClickWidget::BookExpandClickWidget(const QString &title, bool expanded,
                                             std::function<void(bool)> onTap, QWidget *parent)
    : HoverWidget(parent)
    , m_title(title)
    , m_expanded(expanded)
    , m_onTap(std::move(onTap))
{
    setAccessibleName(m_title);
    setObjectName(QStringLiteral("bookExpandClick"));
    setCursor(Qt::PointingHandCursor);
    // The flag flips before the callback, so the owner receives the new state and isExpanded()
    // already agrees with it. setExpanded() does not call back, so the owner may use it inside the
    // callback without starting a loop.
    setOnTap([this] {
        m_expanded = !m_expanded;
        update();
        if (m_onTap) {
            m_onTap(m_expanded);
        }
    });
}

void BookExpandClickWidget::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(m_title);
    // The size hint depends on the width of the title, so the surrounding layout has to be told to
    // ask for it again.
    updateGeometry();
    update();
}

void BookExpandClickWidget::setExpanded(bool expanded)
{
    m_expanded = expanded;
    update();
}

QSize BookExpandClickWidget::sizeHint() const
{
    const TextStyle style = CurrentTheme::data().primaryTextTheme.bodyMedium.value_or(TextStyle());
    const QSizeF text = StringUtils::getSizeWithTextStyle(style.font(font()), m_title);
    // These numbers mirror paintEvent(): the text, a gap of 4 and an arrow of 25, which starts at
    // y 15 and so ends at 40. A title 60.3 px wide gives 61 + 4 + 25 = 90. Change both places
    // together, or the arrow is cut off.
    return QSize(qCeil(text.width()) + 4 + 25, 40);
}

void BookExpandClickWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style = theme.primaryTextTheme.bodyMedium.value_or(TextStyle());
    painter.setFont(style.font(font()));
    painter.setPen(style.colorOr(theme.colorScheme.secondary));
    const double textWidth = StringUtils::getSizeWithTextStyle(painter.font(), m_title).width();
    painter.drawText(RtlGeometry::rect(this, QRectF(0, 0, textWidth + 1, 40)),
                     Qt::AlignVCenter | Qt::AlignLeading, m_title);
    AssetImageOptions options;
    options.mirrored = RtlGeometry::isRtl(this);
    const QRectF arrow = RtlGeometry::rect(this, QRectF(textWidth + 4, 15, 25, 25));
    painter.save();
    if (m_expanded) {
        // The arrow points up while the list is open.
        painter.translate(arrow.center());
        painter.rotate(180);
        painter.translate(-arrow.center());
    }
    AssetImage::paint(painter, arrow, DesktopImages::commonDropdown(), options);
    painter.restore();
}

// ---- BookExpandListWidget ------------------------------------------------------------------

BookExpandListWidget::BookExpandListWidget(BookExpandListWidgetArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    setObjectName(QStringLiteral("bookExpandList"));
    // A plain QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ThemeData &theme = CurrentTheme::data();
    if (m_args.showSearch) {
        auto *searchRow = new QWidget(this);
        searchRow->setObjectName(QStringLiteral("bookExpandListSearch"));
        searchRow->setAttribute(Qt::WA_StyledBackground);
        searchRow->setStyleSheet(QStringLiteral("QWidget#bookExpandListSearch { background: %1; }")
                                     .arg(cssColor(theme.scaffoldColor)));
        auto *row = new QHBoxLayout(searchRow);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(0);
        FilterSearchArgs search;
        // fill() needs m_rows, which is created further down. That order works because the
        // callback comes only from the user's typing, not from building the field.
        search.onChanged = [this](const QString &text) {
            fill(text);
        };
        m_search = new FilterSearchCommon(std::move(search), searchRow);
        // The field's 24 px and the row's margins of 4 above and below add up to kSearchRowHeight,
        // which the fixed height below relies on.
        m_search->setFixedHeight(24);
        auto *magnifier = new QLabel(searchRow);
        magnifier->setFixedSize(16, 16);
        magnifier->setPixmap(
            AssetImage::pixmap(DesktopImages::marketSearch(), QSize(16, 16), devicePixelRatioF()));
        row->addWidget(m_search, 1);
        row->addWidget(magnifier);
        column->addWidget(searchRow);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget(m_scroll);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_scroll->setWidget(m_rows);
    column->addWidget(m_scroll, 1);
    setStyleSheet(
        // By class, not by name: an owner may name the list (the close list
        // does), and the ground must stay under it.
        QStringLiteral("BookExpandListWidget { background: %1; } QScrollArea, QScrollArea > QWidget > "
                       "QWidget { background: transparent; }")
            .arg(cssColor(theme.cardColor)));
    setFixedWidth(qRound(m_args.width));
    // The height follows the full item list and is set once, so the drop-down keeps its size while
    // a search shortens the rows. Three items give 90 px, or 122 with the search row; five give
    // 142, or 174.
    setFixedHeight(listHeight(int(m_args.items.size())) + (m_args.showSearch ? kSearchRowHeight : 0));
    fill(QString());
}

bool BookExpandListWidget::sameValue(const QString &a, const QString &b)
{
    // Only plain decimals count as numbers. "0.10" and "0.1" are the same value, while ".5", "+5"
    // or "1,000" do not match the pattern and are compared as text.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (number.match(a).hasMatch() && number.match(b).hasMatch()) {
        return a.toDouble() == b.toDouble();
    }
    return a == b;
}

int BookExpandListWidget::listHeight(int count)
{
    // Four rows need 120 px and fit. Five would need 150 and are capped at 142, which leaves 22 px
    // of the fifth row in view and the rest to scrolling. No items give 0.
    return std::min(count * kRowHeight, kMaxListHeight);
}

QList<int> BookExpandListWidget::matching(const QStringList &items, const QString &text)
{
    QList<int> out;
    const QString wanted = text.toLower();
    for (int i = 0; i < items.size(); ++i) {
        if (wanted.isEmpty() || items.at(i).toLower().contains(wanted)) {
            // Keeps positions instead of texts, so a filtered row can be traced back to the full
            // list. For EURUSD, GBPUSD, EURJPY and the text "eur" the result is 0 and 2.
            out.append(i);
        }
    }
    return out;
}

QStringList BookExpandListWidget::shownItems() const
{
    QStringList out;
    for (int i : m_shown) {
        // These are the items as the owner gave them, not the translated texts that the rows show.
        out.append(m_args.items.at(i));
    }
    return out;
}

void BookExpandListWidget::chooseShown(int row)
{
    if (row < 0 || row >= m_shown.size()) {
        return;
    }
    // Translates the row on screen into the index the owner knows. If the search left positions 0
    // and 2, row 1 reports index 2.
    const int index = m_shown.at(row);
    if (m_args.onSelected) {
        m_args.onSelected(index, m_args.items.at(index));
    }
}

void BookExpandListWidget::fill(const QString &filter)
{
    auto *rows = static_cast<QVBoxLayout *>(m_rows->layout());
    // takeAt() hands over the layout item but not its widget, so both are deleted here. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Searching matches the translated texts the trader sees.
    QStringList shownTexts;
    for (const QString &item : m_args.items) {
        shownTexts.append(m_args.itemsAreTextKeys ? Message::text(item) : item);
    }
    m_shown = matching(shownTexts, filter);
    const TextStyle style = orDefault(m_args.textStyle, CurrentTheme::data().textTheme.displayMedium);
    for (int r = 0; r < m_shown.size(); ++r) {
        const QString &item = m_args.items.at(m_shown.at(r));
        // The mark compares the untranslated item with the current value, so the owner must pass
        // currentValue in the same form as its items. Since numbers compare by value, more than
        // one row can be marked.
        auto *row = new ExpandListRow(shownTexts.at(m_shown.at(r)), sameValue(item, m_args.currentValue),
                                      m_args.alignEnd, style, m_rows);
        // r is a position in m_shown, not in the full list. It stays right because the rows and
        // m_shown are always rebuilt together in this method.
        row->setOnTap([this, r] { chooseShown(r); });
        rows->addWidget(row);
    }
    // Takes up the spare height when a search leaves few rows; otherwise the layout would spread
    // them over the fixed height.
    rows->addStretch(1);
}

// ---- CalendarSelectionView -----------------------------------------------------------------

CalendarSelectionView::CalendarSelectionView(std::optional<QDate> selected,
                                             std::function<void(const QDate &)> onSelected, QWidget *parent)
    : QWidget(parent)
    , m_onSelected(std::move(onSelected))
    , m_calendar(new QCalendarWidget(this))
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("calendarSelection"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 6);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 4, 6, 4);
    auto *prev = new QPushButton(QStringLiteral("Prev"), this);
    auto *next = new QPushButton(QStringLiteral("Next"), this);
    prev->setObjectName(QStringLiteral("calendarPrev"));
    next->setObjectName(QStringLiteral("calendarNext"));
    prev->setFlat(true);
    next->setFlat(true);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    header->addWidget(prev);
    header->addWidget(m_title, 1);
    header->addWidget(next);
    column->addLayout(header);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("calendarLine"));
    line->setFixedHeight(2);
    column->addWidget(line);

    auto *weekdays = new QHBoxLayout;
    weekdays->setContentsMargins(0, 4, 0, 0);
    weekdays->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto *label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        // refreshHeader() writes to seven labels by index, so all of them must exist before its
        // first call.
        m_weekdays.append(label);
        weekdays->addWidget(label, 1);
    }
    column->addLayout(weekdays);

    m_calendar->setNavigationBarVisible(false);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(TimeUtils::kFirstDay().date(), TimeUtils::kLastDay().date());
    column->addWidget(m_calendar);

    // Without a selected date the calendar opens on today's month, but today is not passed on as
    // the selection.
    const QDate shown = selected.value_or(TimeUtils::kToday().date());
    m_calendar->setCurrentPage(shown.year(), shown.month());
    setSelectedDate(selected);
    connect(prev, &QPushButton::clicked, this, &CalendarSelectionView::showPreviousMonth);
    connect(next, &QPushButton::clicked, this, &CalendarSelectionView::showNextMonth);
    // clicked comes from the user's mouse only, so setSelectedDate() does not lead to onSelected.
    connect(m_calendar, &QCalendarWidget::clicked, this, &CalendarSelectionView::chooseDay);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &CalendarSelectionView::refreshHeader);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &CalendarSelectionView::applyTheme);
    // The first page was set before currentPageChanged was connected, so the title and the weekday
    // labels, empty until now, need this direct call.
    refreshHeader();
    applyTheme();
}

QString CalendarSelectionView::weekdayLabel(const QLocale &locale, int dayOfWeek)
{
    const QString name = locale.dayName(dayOfWeek, QLocale::ShortFormat);
    // "Mon" becomes "Mo"; a name of one or two characters is kept whole.
    return name.size() > 2 ? name.left(2) : name;
}

void CalendarSelectionView::setSelectedDate(std::optional<QDate> date)
{
    if (date && date->isValid()) {
        m_calendar->setSelectedDate(*date);
    } else {
        // No day shows as chosen: the selection moves off the shown months.
        m_calendar->setSelectedDate(QDate());
    }
}

QString CalendarSelectionView::monthTitle() const
{
    // Built from the page on show, not from the selected date, so the title follows Prev and Next
    // while the selection stays. Day 1 exists in every month and only serves to make a valid date.
    const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    return locale().toString(first, QStringLiteral("MMMM yyyy"));
}

QStringList CalendarSelectionView::weekdayLabels() const
{
    QStringList out;
    for (const QLabel *label : m_weekdays) {
        out.append(label->text());
    }
    return out;
}

void CalendarSelectionView::showPreviousMonth()
{
    m_calendar->showPreviousMonth();
}

void CalendarSelectionView::showNextMonth()
{
    m_calendar->showNextMonth();
}

void CalendarSelectionView::chooseDay(const QDate &date)
{
    // Both ends of the range are allowed. This check also covers callers that use the method
    // directly instead of clicking a day. The date is only reported here; marking it is left to
    // setSelectedDate().
    if (!date.isValid() || date < m_calendar->minimumDate() || date > m_calendar->maximumDate()) {
        return;
    }
    if (m_onSelected) {
        m_onSelected(date);
    }
}

void CalendarSelectionView::refreshHeader()
{
    m_title->setText(monthTitle());
    const int first = int(m_calendar->firstDayOfWeek());
    for (int i = 0; i < 7; ++i) {
        // Days run from 1 to 7, so the sum is shifted to start at 0 for the remainder and then
        // shifted back. With Sunday (7) first, i = 0 gives 6 % 7 + 1 = 7 and i = 1 gives 7 % 7 + 1
        // = 1, Monday. The labels thus stand over the calendar's own columns, whose built-in
        // header is switched off.
        m_weekdays.at(i)->setText(weekdayLabel(locale(), (first - 1 + i) % 7 + 1));
    }
}

void CalendarSelectionView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // The calendar takes the new locale first, because refreshHeader() then reads the first
        // day of the week from it.
        m_calendar->setLocale(locale());
        refreshHeader();
    }
}

void CalendarSelectionView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    const QString text = cssColor(theme.colorScheme.secondary);
    setStyleSheet(QStringLiteral("QWidget#calendarSelection { background: %1; border: 1px solid %2; }"
                                 "QWidget#calendarLine { background: %2; }"
                                 "QLabel, QPushButton { color: %3; background: transparent; border: none; }"
                                 "QCalendarWidget QAbstractItemView { background: %1; color: %3; "
                                 "selection-background-color: %4; selection-color: %5; }"
                                 "QCalendarWidget QAbstractItemView:disabled { color: %6; }")
                      .arg(cssColor(theme.scaffoldColor), cssColor(theme.dividerColor), text,
                           cssColor(theme.colorScheme.primary), cssColor(theme.colorScheme.onPrimary),
                           cssColor(theme.disabledColor)));
    QTextCharFormat weekend;
    // QCalendarWidget draws weekends in red by default through these day formats, so the ordinary
    // text colour is set here as well as in the style sheet.
    weekend.setForeground(theme.colorScheme.secondary);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
}

// ---- TimeRangeInputWidget ------------------------------------------------------------------

TimeRangeInputWidget::TimeRangeInputWidget(
    std::function<void(std::optional<QDateTime>, TimeSelectType)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("timeRangeInput"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    const auto field = [this](TimeSelectType type) {
        FilterSearchArgs args;
        args.alignment = Qt::AlignHCenter;
        args.hintText = QString();
        // The type is captured by value, so each field reports its own end of the range. The field
        // itself is looked up in tapField() at the time of the tap, when both pointers are set.
        args.onTap = [this, type] {
            tapField(type);
        };
        auto *made = new FilterSearchCommon(std::move(args), this);
        made->setFixedSize(104, 28);
        made->setAutoFillBackground(true);
        return made;
    };
    m_start = field(TimeSelectType::start);
    m_end = field(TimeSelectType::end);
    auto *dash = new QLabel(QStringLiteral("-"), this);
    dash->setAlignment(Qt::AlignCenter);
    dash->setFixedWidth(15);
    row->addWidget(m_start);
    row->addSpacing(4);
    row->addWidget(dash);
    row->addSpacing(4);
    row->addWidget(m_end);
    m_start->clearFocus();
    applyFieldColors();
    // Both fields connected to themeChanged in their own constructors, so their applyStyle() runs
    // first and makes the base colour transparent; this later connection then puts the card colour
    // back.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &TimeRangeInputWidget::applyFieldColors);
}

void TimeRangeInputWidget::applyFieldColors()
{
    const QColor field = CurrentTheme::data().cardColor;
    for (FilterSearchCommon *made : {m_start, m_end}) {
        QPalette colors = made->palette();
        colors.setColor(QPalette::Base, field);
        made->setPalette(colors);
        made->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(field)));
    }
}

void TimeRangeInputWidget::setDates(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    // Month first: the fifth of March is written 03/05 and then the year. tapField() reads this
    // text back as a date, so the format has to stay one that TimeUtils::getOptionalDateTime()
    // understands.
    const QString format = QStringLiteral("MM/dd/yyyy");
    if (start) {
        m_start->setText(start->toString(format));
        m_start->setCursorPosition(int(m_start->text().size()));
    }
    if (end) {
        m_end->setText(end->toString(format));
        m_end->setCursorPosition(int(m_end->text().size()));
    }
}

void TimeRangeInputWidget::tapField(TimeSelectType type)
{
    const FilterSearchCommon *field = type == TimeSelectType::start ? m_start : m_end;
    if (m_onTap) {
        // The date is parsed from the text at each tap and not stored, so an edit typed since the
        // last setDates() is what gets reported.
        m_onTap(TimeUtils::getOptionalDateTime(field->text()), type);
    }
}
