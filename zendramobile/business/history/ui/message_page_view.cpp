/*
 * Builds the Messages tab and turns the trader's choices into queries on a page manager, which
 * holds the filter, the dates and the rows. A bar button opens a list or the calendar through the
 * pop-up host; a choice closes it, is written to the manager and, except for custom dates, is
 * queried at once. The manager's changed signal leads to refresh, which rebuilds the table and
 * sets the whole bar from the manager's state. The widgets thus keep no filter state of their own,
 * and code that writes to the manager directly must call refresh or retranslate afterwards.
 */
#include "business/history/ui/message_page_view.h"

#include "business/common/view_model_registry.h"
#include "business/history/message_page_data_manager.h"
#include "business/history/ui/filter_bar_page.h"
#include "business/history/ui/filter_popup_host.h"
#include "business/history/ui/history_table.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/loading_indicator.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kFilterBarHeight = 45;
// Tops of the pop-ups: the lists below their buttons, the symbol list (with
// its search row) and the calendar a little higher.
constexpr int kListTop = 44;
constexpr int kFieldPopupTop = 36;
// The kind list shows these in this order and chooseKind takes an index into the same list, so
// reordering here keeps both in step.
const QList<MessageFilterType> kKinds{MessageFilterType::event, MessageFilterType::side,
                                      MessageFilterType::amount, MessageFilterType::symbol,
                                      MessageFilterType::price};

// A list as wide as its longest text needs, never narrower than least:
// translated event names run longer than the English ones. The room beside
// the text holds the row's start padding and the list's scroll bar.
int listWidthFor(const QStringList &textKeys, int least)
{
    constexpr int kRoomBesideText = 36;
    const QFontMetrics metrics(
        CurrentTheme::data().textTheme.displayMedium.value_or(TextStyle()).font(QFont()));
    int widest = 0;
    for (const QString &key : textKeys) {
        widest = std::max(widest, metrics.horizontalAdvance(Message::text(key)));
    }
    // With a least width of 100, a widest text of 150 gives 186, while one of 40 gives 76 and so
    // stays at 100.
    return std::max(least, widest + kRoomBesideText);
}

} // namespace

MessagePageView::MessagePageView(GlobalDataManager &global, std::shared_ptr<TradeMessageManager> messages,
                                 BusinessManager *business, const AppUtils &app,
                                 const SettingsDataManager &accountSettings, Session &session,
                                 QWidget *parent)
    : QWidget(parent)
    , m_global(global)
    , m_manager(global.pageModels.findOrPut<MessagePageDataManager>(
          MessagePageDataManager::tag,
          [&messages, business, &app, &accountSettings, &session] {
              // Used when no manager is registered under the tag; a page that finds one takes it
              // over with its filter and rows, and the arguments here go unused. The captures
              // refer to constructor arguments, so this function must not be kept beyond the
              // constructor.
              return std::make_shared<MessagePageDataManager>(std::move(messages), business, app,
                                                              accountSettings, session);
          },
          [](const std::shared_ptr<MessagePageDataManager> &made) { made->onReady(); }))
    , m_popups(new FilterPopupHost(this))
    , m_search(new QPushButton)
    , m_busy(new LoadingIndicator(this))
{
    setObjectName(QStringLiteral("messagePage"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *barWidget = new QWidget;
    barWidget->setObjectName(QStringLiteral("messageFilterBar"));
    barWidget->setAttribute(Qt::WA_StyledBackground);
    barWidget->setFixedHeight(kFilterBarHeight);
    auto *bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(12);

    // The flag passed by the button is ignored in all three callbacks: whether a list is open is
    // asked of the pop-up host, and syncButtons sets the button's look from that.
    m_kind = new BookExpandClickWidget(QString(), false, [this](bool) { toggleKindList(); });
    m_kind->setObjectName(QStringLiteral("messageFilterKind"));
    bar->addWidget(m_kind);

    m_valueBoxFrame = new QWidget;
    m_valueBoxFrame->setObjectName(QStringLiteral("messageValueBoxFrame"));
    m_valueBoxFrame->setAttribute(Qt::WA_StyledBackground);
    m_valueBoxFrame->setFixedSize(104, 28);
    auto *frame = new QHBoxLayout(m_valueBoxFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    FilterSearchArgs boxArgs;
    boxArgs.hintText = Message::text(QStringLiteral("enter"));
    // One box serves both amount and price, so the manager's current kind decides which field the
    // text goes to. Each reported change is queried at once, without Search.
    boxArgs.onChanged = [this](const QString &text) {
        MessagePageDataManager::Filter filter;
        if (m_manager->filterKind == MessageFilterType::amount) {
            filter.amount = text;
        } else {
            filter.price = text;
        }
        m_manager->queryDataBy(filter);
    };
    m_valueBox = new FilterSearchCommon(std::move(boxArgs));
    m_valueBox->setObjectName(QStringLiteral("messageValueBox"));
    frame->addWidget(m_valueBox);
    bar->addWidget(m_valueBoxFrame);

    m_value = new BookExpandClickWidget(QString(), false, [this](bool) { toggleValueList(); });
    m_value->setObjectName(QStringLiteral("messageFilterValue"));
    bar->addWidget(m_value);

    m_range = new BookExpandClickWidget(QString(), false, [this](bool) { toggleRangeList(); });
    m_range->setObjectName(QStringLiteral("messageRange"));
    bar->addWidget(m_range);

    m_dates = new TimeRangeInputWidget(
        [this](std::optional<QDateTime>, TimeSelectType target) { openCalendar(target); });
    m_dates->setObjectName(QStringLiteral("messageDates"));
    bar->addWidget(m_dates);
    m_search->setObjectName(QStringLiteral("messageSearch"));
    m_search->setFixedSize(96, 34);
    m_search->setCursor(Qt::PointingHandCursor);
    connect(m_search, &QPushButton::clicked, this, &MessagePageView::search);
    // The layout leaves 12 between items, so a spacer of -8 brings the gap between the dates and
    // Search down to 4.
    bar->addSpacing(4 - 12);
    bar->addWidget(m_search);
    bar->addStretch(1);
    auto *barScroll = new QScrollArea;
    barScroll->setObjectName(QStringLiteral("messageFilterScroll"));
    barScroll->setFrameShape(QFrame::NoFrame);
    // Lets the bar grow to the full width of the page, yet scroll sideways once the page is
    // narrower than its contents.
    barScroll->setWidgetResizable(true);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setFixedHeight(kFilterBarHeight);
    barScroll->setWidget(barWidget);
    column->addWidget(barScroll);

    // The model and the table are children of this widget and are deleted after its members, so
    // their callbacks can outlive the page's hold on the manager. A weak pointer then gives them
    // no rows and no widths, and does not keep the manager alive.
    const std::weak_ptr<MessagePageDataManager> weak = m_manager;
    // The execution mode is read once, here; the columns do not follow a later change of it.
    m_model = new HistoryTableModel(
        HistoryTableModel::messageColumns(session.executionMode() == QLatin1String("ticket")),
        [weak] {
            const auto held = weak.lock();
            return held ? int(held->rows().size()) : 0;
        },
        [weak](int row) -> const BookRow * {
            const auto held = weak.lock();
            // The pointer leads into the manager's own list and holds only until the rows change,
            // which is why refresh rebuilds the model after each change.
            return held && row < held->rows().size() ? &held->rows().at(row) : nullptr;
        },
        {}, this);
    m_table = new HistoryTableView(
        m_model,
        [weak] {
            const auto held = weak.lock();
            return held ? held->columnWidths() : QList<double>();
        },
        this);
    m_table->setObjectName(QStringLiteral("messageTable"));
    column->addWidget(m_table, 1);
    // Fires on each arrival at the end: with a maximum of 300, the value 299 does nothing and 300
    // asks for more. The maximum is read anew each time because it grows with the rows.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_table->verticalScrollBar()->maximum()) {
            onScrolledToEnd();
        }
    });

    m_busy->setObjectName(QStringLiteral("messageBusy"));
    // The indicator belongs to no layout, so it gets its size here and its place in resizeEvent.
    m_busy->resize(m_busy->sizeHint());
    // Keeps the buttons right when a pop-up closes by some way other than its own button, such as
    // a choice made in the list.
    m_popups->onClosed = [this](int) {
        syncButtons();
    };

    connect(m_manager.get(), &MessagePageDataManager::changed, this, &MessagePageView::refresh);
    connect(&Message::instance(), &Message::languageChanged, this, &MessagePageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &MessagePageView::applyTheme);
    // These two come last because they reach into the finished page: retranslate ends in refresh,
    // which touches the model, the table and the bar's widgets. It also gives the buttons their
    // first titles, as they were made with empty ones.
    applyTheme();
    retranslate();
}

MessagePageView::~MessagePageView()
{
    // The pop-up goes with the page; its buttons are not told.
    m_popups->onClosed = nullptr;
    m_popups->close();
    // With keepPageManagers set, the manager stays registered under its tag, and the next page
    // finds it with its filter as it was left.
    if (!m_global.keepPageManagers) {
        m_manager->clear();
        m_global.pageModels.removeInstance(MessagePageDataManager::tag, m_manager.get());
    }
}

// Switches the filter to another kind and queries with that kind's starting value. An index
// outside the list changes nothing, and choosing the current kind again only closes the pop-up,
// without a new query.
void MessagePageView::chooseKind(int kindIndex)
{
    if (kindIndex < 0 || kindIndex >= kKinds.size()) {
        return;
    }
    m_popups->close();
    const MessageFilterType kind = kKinds.at(kindIndex);
    if (kind == m_manager->filterKind) {
        return;
    }
    // The kind is stored before anything else because the text box's handler, the starting value
    // and refresh all go by it.
    m_manager->filterKind = kind;
    m_valueBox->clear();
    // Resets the value for the new kind; the cases below read it back through
    // middleExpandInitValue, so this has to come before them.
    m_manager->setMiddleExpandInitValue();
    MessagePageDataManager::Filter filter;
    switch (kind) {
    case MessageFilterType::event:
        filter.tradeType = tradeEventTypeFrom(m_manager->middleExpandInitValue());
        // A starting value that maps to no known event is queried as all events.
        if (*filter.tradeType == TradeEventType::na) {
            filter.tradeType = TradeEventType::allEvent;
        }
        break;
    case MessageFilterType::side:
        filter.side = HistoryOrderSides::fromTitle(m_manager->middleExpandInitValue());
        break;
    case MessageFilterType::amount:
        // Amount, symbol and price have no preset choice, so they start from an empty text.
        filter.amount = QString();
        break;
    case MessageFilterType::symbol:
        filter.symName = QString();
        break;
    case MessageFilterType::price:
        filter.price = QString();
        break;
    }
    m_manager->queryDataBy(filter);
    retranslate();
}

// Applies an entry of the value list. The value is the list's untranslated item, which is also
// what the manager keeps and what the event and side lookups are given.
void MessagePageView::chooseValue(const QString &value)
{
    m_popups->close();
    m_manager->filterValue = value;
    MessagePageDataManager::Filter filter;
    switch (m_manager->filterKind) {
    case MessageFilterType::event: {
        TradeEventType event = tradeEventTypeFrom(value);
        // An entry that maps to no event means all events, the same rule as in chooseKind.
        filter.tradeType = event == TradeEventType::na ? TradeEventType::allEvent : event;
        break;
    }
    case MessageFilterType::side:
        filter.side = HistoryOrderSides::fromTitle(value);
        break;
    case MessageFilterType::symbol:
        filter.symName = value;
        break;
    default:
        // Amount and price are queried from the text box instead, so no query goes out from here.
        return;
    }
    m_manager->queryDataBy(filter);
    retranslate();
}

// The index counts in DateRanges::offered(), the list toggleRangeList fills its entries from. A
// preset range is queried at once; the custom one only changes the label and waits for Search.
void MessagePageView::chooseRange(int rangeIndex)
{
    const QList<DateRangeType> ranges = DateRanges::offered();
    if (rangeIndex < 0 || rangeIndex >= ranges.size()) {
        return;
    }
    m_popups->close();
    const DateRangeType range = ranges.at(rangeIndex);
    if (range == DateRangeType::custom) {
        // The dates stay as they are until the trader picks others and searches.
        m_manager->rangeLabel = DateRanges::labelKey(range);
        retranslate();
        return;
    }
    // The dates must be set before the query, which works from them.
    m_manager->setupDate(range);
    m_manager->queryByDate();
    // A new result is read from its start; the old scroll position belonged to other rows.
    m_table->scrollToTop();
    retranslate();
}

// The one place where custom dates are sent off: picking them in the calendar only stores them.
void MessagePageView::search()
{
    m_popups->close();
    m_manager->queryByDate();
    m_table->scrollToTop();
}

void MessagePageView::onScrolledToEnd()
{
    m_manager->loadMore();
}

// Opens the list of kinds, or closes it if it is already open. The two other lists work the same
// way, each with its own pop-up id.
void MessagePageView::toggleKindList()
{
    if (m_popups->isOpen(kindList)) {
        m_popups->close();
        return;
    }
    BookExpandListWidgetArgs args;
    for (MessageFilterType kind : kKinds) {
        args.items.append(MessagePageDataManager::filterKey(kind));
    }
    // The current value is given as the same text key as its entry, so that the list can match the
    // two.
    args.currentValue = MessagePageDataManager::filterKey(m_manager->filterKind);
    args.width = 120;
    args.onSelected = [this](int index, const QString &) {
        chooseKind(index);
    };
    auto *list = new BookExpandListWidget(std::move(args));
    list->setObjectName(QStringLiteral("messageKindList"));
    m_popups->open(kindList, list, m_kind, kListTop);
    // Called after opening, since the buttons take their expanded look from the host's state.
    syncButtons();
}

// Symbols are shown as they are, with a search row and a fixed width. Events and sides are text
// keys, translated by the list, so its width is fitted to the translated texts.
void MessagePageView::toggleValueList()
{
    if (m_popups->isOpen(valueList)) {
        m_popups->close();
        return;
    }
    const bool symbol = m_manager->filterKind == MessageFilterType::symbol;
    const QStringList values = m_manager->middleExpandListValue();
    BookExpandListWidgetArgs args;
    args.items = values;
    args.itemsAreTextKeys = !symbol;
    args.currentValue = m_manager->middleExpandInitValue();
    args.showSearch = symbol;
    args.width = symbol ? 120 : listWidthFor(args.items, 100);
    // Holds its own copy of the values and passes on the raw entry at the index, not the text
    // handed back by the list, which may be a translation.
    args.onSelected = [this, values](int index, const QString &) {
        if (index >= 0 && index < values.size()) {
            chooseValue(values.at(index));
        }
    };
    auto *list = new BookExpandListWidget(std::move(args));
    list->setObjectName(QStringLiteral("messageValueList"));
    m_popups->open(valueList, list, m_value, symbol ? kFieldPopupTop : kListTop);
    syncButtons();
}

void MessagePageView::toggleRangeList()
{
    if (m_popups->isOpen(rangeList)) {
        m_popups->close();
        return;
    }
    BookExpandListWidgetArgs args;
    for (DateRangeType range : DateRanges::offered()) {
        args.items.append(DateRanges::labelKey(range));
    }
    args.currentValue = m_manager->rangeLabel;
    args.width = 120;
    args.onSelected = [this](int index, const QString &) {
        chooseRange(index);
    };
    auto *list = new BookExpandListWidget(std::move(args));
    list->setObjectName(QStringLiteral("messageRangeList"));
    m_popups->open(rangeList, list, m_range, kListTop);
    syncButtons();
}

void MessagePageView::openCalendar(TimeSelectType target)
{
    // The calendar belongs to the custom range; under a preset one the dates are set by setupDate.
    if (!m_manager->selectTimeCustom()) {
        return;
    }
    // Both date fields share one calendar, and chooseDate learns from this which of the two to
    // fill.
    m_manager->calendarTarget = target;
    const std::optional<QDateTime> &shown =
        target == TimeSelectType::start ? m_manager->startDate : m_manager->endDate;
    // A date not yet set opens the calendar without a selected day.
    auto *calendar = new CalendarSelectionView(shown ? std::optional<QDate>(shown->date()) : std::nullopt,
                                               [this](const QDate &date) { chooseDate(date); });
    calendar->setObjectName(QStringLiteral("messageCalendar"));
    m_popups->open(calendarPopup, calendar, m_dates, kFieldPopupTop);
}

void MessagePageView::chooseDate(const QDate &date)
{
    // Nothing is asked until Search.
    if (m_manager->calendarTarget == TimeSelectType::start) {
        // Either end is stored as midnight at the start of the picked day: 5 March as the end
        // becomes 5 March 00:00, not the last moment of that day.
        m_manager->startDate = QDateTime(date, QTime(0, 0));
    } else {
        m_manager->endDate = QDateTime(date, QTime(0, 0));
    }
    m_popups->close();
    // Assigning the manager's date members sends no signal, so the date fields are updated by
    // hand.
    refresh();
}

int MessagePageView::openPopup() const
{
    return m_popups->openId();
}

QWidget *MessagePageView::popupView() const
{
    return m_popups->content();
}

// The buttons are set from the host rather than switched one by one, so opening one list also
// folds the button of another. The calendar has no such button.
void MessagePageView::syncButtons()
{
    m_kind->setExpanded(m_popups->isOpen(kindList));
    m_value->setExpanded(m_popups->isOpen(valueList));
    m_range->setExpanded(m_popups->isOpen(rangeList));
}

// Brings the table and the bar in line with the manager. It sends no query, so it can be called
// after any change.
void MessagePageView::refresh()
{
    m_model->rebuilt();
    // The widths come from the manager as well and may have changed along with the rows.
    m_table->applyOwnWidths();
    const bool custom = m_manager->selectTimeCustom();
    m_dates->setVisible(custom);
    m_search->setVisible(custom);
    if (custom) {
        m_dates->setDates(m_manager->startDate, m_manager->endDate);
    } else if (m_popups->isOpen(calendarPopup)) {
        // The calendar goes when the date fields it hangs from are hidden. Closing leads only to
        // syncButtons, not back here.
        m_popups->close();
    }
    const MessageFilterType kind = m_manager->filterKind;
    // The text box serves amount and price; whether the value list's button shows is up to the
    // manager.
    m_valueBoxFrame->setVisible(kind == MessageFilterType::amount || kind == MessageFilterType::price);
    m_value->setVisible(m_manager->showMiddleExpand());
    m_kind->setTitle(Message::text(MessagePageDataManager::filterKey(kind)));
    const QString value = m_manager->middleExpandInitValue();
    // The side list holds text keys after its first, translated entry; the
    // event names stand in English as they are.
    m_value->setTitle(kind == MessageFilterType::side ? Message::text(value) : value);
    m_range->setTitle(Message::text(m_manager->rangeLabel));
    syncButtons();
    m_busy->setVisible(!m_manager->loaded());
    // The indicator was created before the bar and the table, so without this they would cover it.
    m_busy->raise();
}

// Also called after a choice, not just on a new language, because it ends in refresh, where the
// titles of the bar's buttons are set.
void MessagePageView::retranslate()
{
    FilterBarPage::retranslate(m_search, m_valueBox, Message::text(QStringLiteral("enter")), m_popups);
    refresh();
}

void MessagePageView::applyTheme()
{
    // The names must match the object names given in the constructor.
    FilterBarPage::applyTheme(this,
                              {QStringLiteral("messagePage"),
                               QStringLiteral("messageFilterBar"),
                               QStringLiteral("messageFilterScroll"),
                               QStringLiteral("messageValueBoxFrame"),
                               {QStringLiteral("messageSearch")}},
                              m_dates, m_popups);
}

void MessagePageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout moves the indicator, so it is centred again at each new size.
    FilterBarPage::centreBusy(m_busy);
}
