/*
 * Builds the messages page and turns clicks in its filter bar into calls on a manager that holds
 * the filter, the date window and the rows. Control goes one way: a choice changes the manager,
 * the manager emits changed(), and refresh() reads the state back into the widgets. The table
 * model keeps no rows of its own but fetches them from the manager through callbacks, so it has to
 * be told after each rebuild. The manager is found in the registry under its tag and can outlive
 * the page, which is why the widgets are filled from its state at construction.
 */
#include "business/history/message_page_view.h"

#include "business/common/view_model_registry.h"
#include "business/history/history_table.h"
#include "business/history/message_page_data_manager.h"
#include "business/main/global_data_manager.h"
#include "common/languages/message_utils.h"
#include "common/storage/session.h"
#include "res/current_theme.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Height of the filter bar in pixels; the controls fixed at 28 sit centred in it.
constexpr int kFilterBarHeight = 45;
// The position in this list is the menu index: the constructor adds one action per entry,
// chooseKind() maps the index back, and retranslate() labels the actions by it. Reordering the
// entries reorders the menu with no other change.
const QList<MessageFilterType> kKinds{MessageFilterType::event, MessageFilterType::side,
                                      MessageFilterType::amount, MessageFilterType::symbol,
                                      MessageFilterType::price};

// A manager already in the registry is returned as it stands, so its filter, range and rows carry
// over to the new page. onReady() runs only on the path that registers a new one.
std::shared_ptr<MessagePageDataManager> findOrMake()
{
    ViewModelRegistry &registry = ViewModelRegistry::instance();
    if (auto found = registry.find<MessagePageDataManager>(MessagePageDataManager::tag)) {
        return found;
    }
    auto made = registry.put(std::make_shared<MessagePageDataManager>(), MessagePageDataManager::tag);
    made->onReady();
    return made;
}

} // namespace

MessagePageView::MessagePageView(QWidget *parent)
    : QWidget(parent)
    , m_manager(findOrMake())
    , m_kind(new QToolButton)
    , m_valueBox(new QLineEdit)
    , m_value(new QToolButton)
    , m_range(new QToolButton)
    , m_start(new QDateEdit)
    , m_end(new QDateEdit)
    , m_search(new QPushButton)
    , m_busy(new QProgressBar(this))
{
    setObjectName(QStringLiteral("messagePage"));
    // A QWidget subclass without its own paintEvent() doesn't draw a style sheet background unless
    // this attribute is set; applyTheme() relies on it.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *barWidget = new QWidget;
    barWidget->setObjectName(QStringLiteral("messageFilterBar"));
    barWidget->setFixedHeight(kFilterBarHeight);
    auto *bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(8);

    m_kind->setObjectName(QStringLiteral("messageFilterKind"));
    m_kind->setPopupMode(QToolButton::InstantPopup);
    m_kind->setMinimumWidth(120);
    auto *kinds = new QMenu(m_kind);
    for (int i = 0; i < kKinds.size(); ++i) {
        // Actions start without text, since retranslate() labels them at the end of the
        // constructor and again on each language change.
        connect(kinds->addAction(QString()), &QAction::triggered, this, [this, i] { chooseKind(i); });
    }
    m_kind->setMenu(kinds);
    bar->addWidget(m_kind);

    m_valueBox->setObjectName(QStringLiteral("messageValueBox"));
    m_valueBox->setFixedSize(104, 28);
    // textEdited fires for typing but not for clear() or setText(), so emptying the box in
    // chooseKind() doesn't send a second filter. Each edit starts from a blank Filter, which
    // leaves just one field set: typing 1.5 under the price kind gives price = "1.5" and nothing
    // else.
    connect(m_valueBox, &QLineEdit::textEdited, this, [this](const QString &text) {
        MessagePageDataManager::Filter filter;
        if (m_manager->filterKind == MessageFilterType::amount) {
            filter.amount = text;
        } else {
            // The box is visible for the amount and price kinds alone, so anything but amount is
            // price here.
            filter.price = text;
        }
        m_manager->queryDataBy(filter);
    });
    bar->addWidget(m_valueBox);

    m_value->setObjectName(QStringLiteral("messageFilterValue"));
    m_value->setPopupMode(QToolButton::InstantPopup);
    m_value->setMinimumWidth(100);
    m_value->setMenu(new QMenu(m_value));
    // The entries are read from the manager each time the menu opens, so the list follows the
    // current filter kind and the symbols known at that moment.
    connect(m_value->menu(), &QMenu::aboutToShow, this, &MessagePageView::fillValueMenu);
    bar->addWidget(m_value);

    m_range->setObjectName(QStringLiteral("messageRange"));
    m_range->setPopupMode(QToolButton::InstantPopup);
    m_range->setMinimumWidth(120);
    auto *ranges = new QMenu(m_range);
    for (int i = 0; i < DateRanges::offered().size(); ++i) {
        connect(ranges->addAction(QString()), &QAction::triggered, this, [this, i] { chooseRange(i); });
    }
    m_range->setMenu(ranges);
    bar->addWidget(m_range);

    for (QDateEdit *edit : {m_start, m_end}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setFixedHeight(28);
        bar->addWidget(edit);
    }
    // Picking a day only stores it, as midnight of that day; the query waits for the Search
    // button. The signal also fires when code sets a different date, which is why refresh() blocks
    // it.
    connect(m_start, &QDateEdit::dateChanged, this, [this](QDate date) {
        m_manager->calendarTarget = TimeSelectType::start;
        m_manager->startDate = QDateTime(date, QTime(0, 0));
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](QDate date) {
        m_manager->calendarTarget = TimeSelectType::end;
        m_manager->endDate = QDateTime(date, QTime(0, 0));
    });
    bar->addSpacing(4);
    m_search->setObjectName(QStringLiteral("messageSearch"));
    m_search->setFixedHeight(28);
    connect(m_search, &QPushButton::clicked, this, &MessagePageView::search);
    bar->addWidget(m_search);
    bar->addStretch(1);
    column->addWidget(barWidget);

    // The model and the table are children of this widget and are deleted in the QWidget
    // destructor, after the m_manager member has been released. The callbacks therefore hold a
    // weak pointer and answer with no rows, no row or no widths once the manager is gone.
    const std::weak_ptr<MessagePageDataManager> weak = m_manager;
    m_model = new HistoryTableModel(
        HistoryTableModel::messageColumns(Session::instance().executionMode() == QLatin1String("ticket")),
        [weak] {
            const auto held = weak.lock();
            return held ? int(held->rows().size()) : 0;
        },
        [weak](int row) -> const BookRow * {
            const auto held = weak.lock();
            // The pointer leads into the manager's own list and holds only until that list is
            // rebuilt. A row past the end, asked for while the list has shrunk, gives null.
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
    // Reaching the bottom asks for more: with a maximum of 400, value 399 does nothing and 400
    // loads the next page.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_table->verticalScrollBar()->maximum()) {
            onScrolledToEnd();
        }
    });

    m_busy->setObjectName(QStringLiteral("messageBusy"));
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar instead of a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 6);

    connect(m_manager.get(), &MessagePageDataManager::changed, this, &MessagePageView::refresh);
    connect(&Message::instance(), &Message::languageChanged, this, &MessagePageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &MessagePageView::applyTheme);
    applyTheme();
    // Has to come last: it ends in refresh(), which uses the model, the table and every control
    // made above.
    retranslate();
}

// With keepPageManagers set, the manager stays registered and the next page picks it up with its
// state. Otherwise it is cleared and removed here, while the child widgets still exist, so a
// changed() signal sent meanwhile still finds them.
MessagePageView::~MessagePageView()
{
    if (!GlobalDataManager::instance().keepPageManagers) {
        m_manager->clear();
        ViewModelRegistry::instance().removeInstance(MessagePageDataManager::tag, m_manager.get());
    }
}

// Choosing the kind already active returns early and so keeps its value. For another kind,
// filterKind is stored before the manager is asked for the starting value, because those calls
// take no kind as an argument.
void MessagePageView::chooseKind(int kindIndex)
{
    if (kindIndex < 0 || kindIndex >= kKinds.size()) {
        return;
    }
    const MessageFilterType kind = kKinds.at(kindIndex);
    if (kind == m_manager->filterKind) {
        return;
    }
    m_manager->filterKind = kind;
    m_valueBox->clear();
    m_manager->setMiddleExpandInitValue();
    MessagePageDataManager::Filter filter;
    switch (kind) {
    case MessageFilterType::event:
        filter.tradeType = tradeEventTypeFrom(m_manager->middleExpandInitValue());
        // A starting value that doesn't parse as an event becomes allEvent, so the page never
        // filters by the na event.
        if (*filter.tradeType == TradeEventType::na) {
            filter.tradeType = TradeEventType::allEvent;
        }
        break;
    case MessageFilterType::side:
        filter.side = HistoryOrderSides::fromTitle(m_manager->middleExpandInitValue());
        break;
    case MessageFilterType::amount:
        // The field is set, though with empty text, so the Filter passed on still tells which kind
        // is active; an absent field would not.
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

// Takes the manager's own value, not the translated menu text, since the event and side parsers
// work on the former. Amount and price leave through the default case because their filters come
// from the text box.
void MessagePageView::chooseValue(const QString &value)
{
    m_manager->filterValue = value;
    MessagePageDataManager::Filter filter;
    switch (m_manager->filterKind) {
    case MessageFilterType::event: {
        TradeEventType event = tradeEventTypeFrom(value);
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
        return;
    }
    m_manager->queryDataBy(filter);
    retranslate();
}

// Any range but custom sets the date window first and then queries, as queryByDate() takes its
// dates from the manager. The table goes back to the top because the query starts again at the
// first page.
void MessagePageView::chooseRange(int rangeIndex)
{
    const QList<DateRangeType> ranges = DateRanges::offered();
    if (rangeIndex < 0 || rangeIndex >= ranges.size()) {
        return;
    }
    const DateRangeType range = ranges.at(rangeIndex);
    if (range == DateRangeType::custom) {
        // The dates stay as they are until the trader picks others and searches.
        m_manager->rangeLabel = DateRanges::labelKey(range);
        retranslate();
        return;
    }
    m_manager->setupDate(range);
    m_manager->queryByDate();
    m_table->scrollToTop();
    retranslate();
}

void MessagePageView::search()
{
    m_manager->queryByDate();
    m_table->scrollToTop();
}

void MessagePageView::onScrolledToEnd()
{
    m_manager->loadMore();
}

// The old actions are deleted by clear() and built anew. Each action captures the raw value by
// copy, because the list is local to this call and chooseValue() needs the untranslated form.
void MessagePageView::fillValueMenu()
{
    QMenu *menu = m_value->menu();
    menu->clear();
    const QStringList values = m_manager->middleExpandListValue();
    const bool side = m_manager->filterKind == MessageFilterType::side;
    for (const QString &value : values) {
        // The side list holds text keys after its first entry.
        const QString shown = side && value != values.first() ? Message::text(value) : value;
        QAction *action = menu->addAction(shown);
        connect(action, &QAction::triggered, this, [this, value] { chooseValue(value); });
    }
}

// Brings the widgets in line with the manager. The model is told of the new rows first, so that
// the view drops row pointers into the old list before the widths are applied.
void MessagePageView::refresh()
{
    m_model->rebuilt();
    m_table->applyOwnWidths();
    const bool custom = m_manager->selectTimeCustom();
    m_start->setVisible(custom);
    m_end->setVisible(custom);
    m_search->setVisible(custom);
    if (custom) {
        // Without the blockers, setDate() would run the dateChanged handlers and write midnight
        // back: a start of 14:30 would turn into 00:00 just by being displayed. An absent date
        // leaves its edit untouched.
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        if (m_manager->startDate) {
            m_start->setDate(m_manager->startDate->date());
        }
        if (m_manager->endDate) {
            m_end->setDate(m_manager->endDate->date());
        }
    }
    const MessageFilterType kind = m_manager->filterKind;
    m_valueBox->setVisible(kind == MessageFilterType::amount || kind == MessageFilterType::price);
    m_value->setVisible(m_manager->showMiddleExpand());
    m_busy->setVisible(!m_manager->loaded());
    // The bar was created before the table and belongs to no layout, so it lies beneath the table
    // until raised.
    m_busy->raise();
}

void MessagePageView::retranslate()
{
    m_kind->setText(Message::text(MessagePageDataManager::filterKey(m_manager->filterKind)));
    const QList<QAction *> kinds = m_kind->menu()->actions();
    for (int i = 0; i < kinds.size() && i < kKinds.size(); ++i) {
        kinds.at(i)->setText(Message::text(MessagePageDataManager::filterKey(kKinds.at(i))));
    }
    const QString value = m_manager->middleExpandInitValue();
    // For the side kind the value is either the already translated "all" text, displayed as it is,
    // or a text key that still needs translating. This matches the first-entry rule in
    // fillValueMenu().
    m_value->setText(m_manager->filterKind == MessageFilterType::side &&
                             value != Message::text(QStringLiteral("all"))
                         ? Message::text(value)
                         : value);
    m_range->setText(Message::text(m_manager->rangeLabel));
    const QList<QAction *> ranges = m_range->menu()->actions();
    const QList<DateRangeType> offered = DateRanges::offered();
    for (int i = 0; i < ranges.size() && i < offered.size(); ++i) {
        ranges.at(i)->setText(Message::text(DateRanges::labelKey(offered.at(i))));
    }
    m_valueBox->setPlaceholderText(Message::text(QStringLiteral("enter")));
    m_search->setText(Message::text(QStringLiteral("search")));
    refresh();
}

void MessagePageView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    setStyleSheet(QStringLiteral("QWidget#messagePage { background: %1; }"
                                 "QWidget#messageFilterBar { border-bottom: 1px solid %2; }"
                                 "QLineEdit#messageValueBox { background: %3; color: %4; border: none; "
                                 "border-radius: 4px; padding: 0 6px; }")
                      .arg(theme.scaffoldColor.name(), theme.dividerColor.name(), theme.cardColor.name(),
                           theme.colorScheme.onSurface.name()));
}

// The busy bar is outside the layout, so it is centred by hand: on a page 800 by 600 it lands at
// (370, 297).
void MessagePageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_busy->move((width() - m_busy->width()) / 2, (height() - m_busy->height()) / 2);
}
