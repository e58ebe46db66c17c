/*
 * Draws the news page and the economic calendar page from their managers. Each page finds its
 * manager in the shared registry or has one made, builds its header once, and rebuilds the rows
 * from scratch on every changed() signal. A tap on a row is posted to the manager, which changes
 * its state and signals, so a row does not update itself. Header titles and row cells take their
 * widths from the same constants. A page that goes away also retires its manager unless the
 * managers are to be kept.
 */
#include "business/news/ui/news_page_views.h"

#include "app/global/white_label_images.h"
#include "business/books/book_panel_view_model.h"
#include "business/common/view_model_registry.h"
#include "business/shell/global_data_manager.h"
#include "core/languages/message_utils.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/custom_network_image.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/sideways_page_column.h"
#include "ui_kit/widgets/start_aligned_label.h"
#include "ui_kit/widgets/system_utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDateColumn = 115;
constexpr int kTimeColumn = 45;
constexpr int kSidePadding = 20;
constexpr QPoint kLoadingAt(kSidePadding, 10);

// Calendar columns; the event column takes what is left of the page's width.
constexpr int kCalDate = 150;
// The fixed columns take 150 + 80 + 80 + 3 * 120 = 670 and the side padding 40, so a row 1000 wide
// leaves 290 for the event.
constexpr int kCalTime = 80;
constexpr int kCalCurrency = 80;
constexpr int kCalActual = 120;
constexpr int kCalForecast = 120;
constexpr int kCalPrevious = 120;
constexpr int kScrollBarHeight = 10;

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("newsDivider"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(1);
    return line;
}

// One line of text cut with an ellipsis at the end.
class ElidedLabel : public StartAlignedLabel
{
public:
    ElidedLabel(const QString &text, QWidget *parent)
        : StartAlignedLabel({}, parent)
        , m_full(text)
    {
        // Without this small minimum the label would ask for the width of its text, and a narrow
        // layout could not shrink it.
        setMinimumWidth(1);
        setToolTip(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The cut starts from m_full and not from the label's present text, so a wider label shows
        // more again. The text is first set here; until the first resize the label is empty.
        StartAlignedLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QLabel *cell(const QString &text, int width, QWidget *parent,
             const QString &name = QStringLiteral("newsText"))
{
    auto *label = new ElidedLabel(text, parent);
    label->setObjectName(name);
    // A width of 0 leaves the cell free; the caller gives it the stretch.
    if (width > 0) {
        label->setFixedWidth(width);
    }
    return label;
}

QLabel *titleCell(int width, QWidget *parent)
{
    auto *label = new StartAlignedLabel({}, parent);
    label->setObjectName(QStringLiteral("newsTitle"));
    if (width > 0) {
        label->setFixedWidth(width);
    }
    return label;
}

QString pageStyle()
{
    // Reads the theme at each call, so a theme change needs a new call and a new setStyleSheet().
    // The selectors go by object name, so a widget whose name changes loses its colours.
    const ThemeData &theme = CurrentTheme::data();
    return QStringLiteral("QWidget#newsPage, QWidget#newsContent, QWidget#newsRows, QScrollArea#newsList,"
                          " QScrollArea#newsSideways { background: %1; }"
                          "QWidget#newsDivider { background: %2; }"
                          "QLabel#newsTitle { color: %3; font-size: 12px; }"
                          "QLabel#newsText { color: %4; font-size: 14px; }"
                          "QLabel#newsHeadline { color: %4; font-size: 14px; text-decoration: underline; }"
                          "QTextBrowser#newsBody { color: %3; background: transparent; border: none;"
                          " font-size: 14px; }"
                          "QWidget#calendarGroup:hover { background: %5; }")
        .arg(theme.scaffoldColor.name(), theme.dividerColor.name(), theme.colorScheme.secondary.name(),
             theme.iconColor.name(), theme.hoverColor.name());
}

// The name of a page's page-changed observer: the page's own identity.
QString observerName(const QObject *page)
{
    return QStringLiteral("%1@%2")
        .arg(QString::fromLatin1(page->metaObject()->className()))
        .arg(quintptr(page), 0, 16);
}

// The manager of the tag, or a new one `make` makes, registered under it and
// started once the current frame is drawn.
template<class Manager, class Make>
std::shared_ptr<Manager> managerFor(ViewModelRegistry &registry, const QString &tag, Make make)
{
    return registry.findOrPut<Manager>(tag, std::move(make), [](const std::shared_ptr<Manager> &made) {
        // Posted, so the page's constructor can connect to changed() before the first request goes
        // out. The manager is the timer's context: if it is gone by then, the call is dropped and
        // the raw pointer is not used.
        QTimer::singleShot(0, made.get(), [raw = made.get()] { raw->onReady(); });
    });
}

template<class Manager>
void releaseManager(GlobalDataManager &global, const std::shared_ptr<Manager> &manager, const QString &tag)
{
    // A kept manager stays registered with its data for the next page to find. Otherwise clearing
    // and removing belong together: a cleared manager is finished, and left in the registry it
    // would be handed to the next page.
    if (manager && !global.keepPageManagers) {
        manager->clear();
        global.pageModels.removeInstance(tag, manager.get());
    }
}

} // namespace

// ---- rich text ---------------------------------------------------------------------------

NewsTextBrowser::NewsTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("newsBody"));
    // The widget does not follow links itself, but a click still emits anchorClicked, which is
    // handled below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // No bars are needed, as sizeHint() asks for the height of the whole text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSearchPaths({});
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        // The browser opens web addresses only; anything else is logged and dropped.
        SystemUtils::launchUrlInBrowser(url.toString());
    });
    // New text changes the height, so the layout has to ask sizeHint() again.
    connect(document(), &QTextDocument::contentsChanged, this, &QWidget::updateGeometry);
}

QVariant NewsTextBrowser::loadResource(int, const QUrl &)
{
    // Answers each resource with nothing, so a picture named in the HTML is neither read from disk
    // nor fetched; the request is just counted.
    ++m_requests;
    return {};
}

QSize NewsTextBrowser::sizeHint() const
{
    QTextDocument *doc = document();
    // The height depends on the wrap width, so the text is laid out at the current viewport width
    // first. The floor of 100 keeps a viewport that has no real width yet from giving a very tall,
    // narrow text.
    doc->setTextWidth(qMax(100, viewport()->width()));
    return {QTextBrowser::sizeHint().width(), int(doc->size().height()) + 4};
}

// ---- news rows ---------------------------------------------------------------------------

NewsItemWidget::NewsItemWidget(NewsModelPtr item, std::shared_ptr<NewsDataManager> manager,
                               const AppConfigs &configs, QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_manager(manager)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_line = new QWidget(this);
    m_line->setObjectName(QStringLiteral("newsHeadlineLine"));
    m_line->setCursor(Qt::PointingHandCursor);
    m_line->setFixedHeight(44);
    // A tap on the line is handled in eventFilter(), which leaves the open body below free for
    // text selection and links.
    m_line->installEventFilter(this);
    auto *line = new QHBoxLayout(m_line);
    line->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    line->setSpacing(3);
    auto *arrow = new HoverImageWidget({.imagePath = m_item->isCollapsed ? DesktopImages::commonExpandDown()
                                                                         : DesktopImages::commonExpandUp(),
                                        .width = 22,
                                        .height = 22},
                                       m_line);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(arrow);
    line->addWidget(cell(m_item->headline, 0, m_line, QStringLiteral("newsHeadline")), 1);
    line->addWidget(cell(m_item->dateText, kDateColumn, m_line));
    line->addWidget(cell(m_item->timeText, kTimeColumn, m_line));
    // The children let the mouse through, so the release arrives at m_line itself, the one object
    // the filter tests for.
    for (QWidget *child : m_line->findChildren<QWidget *>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    column->addWidget(m_line);

    // The body is built just for an open item. Opening or closing replaces the whole row, so
    // nothing here has to switch later.
    if (!m_item->isCollapsed) {
        auto *open = new QWidget(this);
        auto *body = new QVBoxLayout(open);
        body->setContentsMargins(60, 24, 60, 24);
        body->setSpacing(24);
        if (!m_item->imageUrl.isEmpty()) {
            auto *picture = new CustomNetworkImage({.url = m_item->imageUrl,
                                                    .placeholderPath = WhiteLabelImages::signLogo(configs),
                                                    .width = 320,
                                                    .height = 180},
                                                   open);
            body->addWidget(picture, 0, Qt::AlignLeading);
        }
        m_text = new NewsTextBrowser(open);
        m_text->setHtml(m_item->htmlText);
        body->addWidget(m_text);
        column->addWidget(open);
    }
    column->addWidget(divider(this));
}

bool NewsItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_line && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The row holds the manager weakly, so a tap after the manager is gone does nothing. The
        // posted call carries its own references to the manager and the item, as the row may be
        // deleted by the time it runs.
        if (auto manager = m_manager.lock()) {
            // The page rebuilds from the manager's notification; this row goes with it.
            QTimer::singleShot(0, manager.get(), [manager, item = m_item] { manager->updateList(item); });
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- news page -----------------------------------------------------------------------------

NewsPageView::NewsPageView(GlobalDataManager &global, BusinessManager *business, EventBus &events,
                           const AppConfigs &configs, QWidget *parent, BookPanelViewModel *panel,
                           std::function<int()> serverZone)
    : QWidget(parent)
    , m_global(global)
    , m_configs(configs)
    , m_manager(managerFor<NewsDataManager>(
          global.pageModels, NewsDataManager::tag, [business, &events, &serverZone] {
              auto made = std::make_shared<NewsDataManager>(business, events);
              // Runs inside the constructor, so the captured reference is still valid to move
              // from. A manager found in the registry keeps the zone function it already has, and
              // the one passed here goes unused.
              made->setServerZone(std::move(serverZone));
              return made;
          }))
{
    setObjectName(QStringLiteral("newsPage"));
    setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout *column = SidewaysPageColumn::make(this, kMinWidth, QStringLiteral("news")).column;
    QWidget *content = column->parentWidget();

    auto *header = new QWidget(content);
    header->setFixedHeight(35);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    headerLine->setSpacing(3);
    m_title = titleCell(0, header);
    m_dateTitle = titleCell(kDateColumn, header);
    m_timeTitle = titleCell(kTimeColumn, header);
    headerLine->addWidget(m_title, 1);
    headerLine->addWidget(m_dateTitle);
    headerLine->addWidget(m_timeTitle);
    column->addWidget(header);
    column->addWidget(divider(content));

    const SidewaysPageColumn::RowsList rows =
        SidewaysPageColumn::addRowsList(column, QStringLiteral("news"), kLoadingAt);
    m_rowsBox = rows.box;
    m_rowsLayout = rows.layout;
    m_loading = rows.loading;

    // Without a panel the page does not ask again on tab changes. With one, a return to the tab
    // repeats a finished load after one hour, or at once when the list is empty.
    if (panel) {
        panel->addPageChangedObserver(observerName(this), this, [this](BookDesktopTabType tab) {
            if (tab == BookDesktopTabType::news) {
                m_manager->requestIfStale(1);
            }
        });
    }
    connect(m_manager.get(), &NewsDataManager::changed, this, &NewsPageView::rebuild);
    connect(&Message::instance(), &Message::languageChanged, this, &NewsPageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        applyTheme();
        rebuild();
    });
    retranslate();
    applyTheme();
    // A kept manager may be loaded already and send no signal soon, so the page draws its present
    // state here.
    rebuild();
}

NewsPageView::~NewsPageView()
{
    releaseManager(m_global, m_manager, NewsDataManager::tag);
}

QList<NewsItemWidget *> NewsPageView::rows() const
{
    return m_rowsBox->findChildren<NewsItemWidget *>(Qt::FindDirectChildrenOnly);
}

bool NewsPageView::showsLoading() const
{
    // isHidden() tells the indicator's own state; isVisible() would also be false while the page
    // itself is not shown.
    return !m_loading->isHidden();
}

void NewsPageView::rebuild()
{
    SidewaysPageColumn::clearRows(m_rowsLayout);
    int at = 0;
    if (m_manager->isLoaded()) {
        for (const NewsModelPtr &item : m_manager->items()) {
            m_rowsLayout->insertWidget(at++, new NewsItemWidget(item, m_manager, m_configs, m_rowsBox));
        }
    }
    // A loaded but empty list shows neither rows nor the indicator.
    m_loading->setVisible(!m_manager->isLoaded());
    m_loading->raise();
}

void NewsPageView::retranslate()
{
    m_title->setText(Message::text(QStringLiteral("settings_news_title")));
    m_dateTitle->setText(Message::text(QStringLiteral("economic_header_date")));
    m_timeTitle->setText(Message::text(QStringLiteral("economic_header_time")));
}

void NewsPageView::applyTheme()
{
    setStyleSheet(pageStyle());
}

// ---- calendar page ---------------------------------------------------------------------------

namespace {

// One calendar row; a group row opens and closes its day on a tap.
class EconomicCalendarItemWidget : public QWidget
{
public:
    // row.event points into the manager's groups, so the texts are copied into labels here and the
    // pointer is not kept. What stays is the group index, with -1 for an event row, which then
    // ignores taps.
    EconomicCalendarItemWidget(const EconomicCalendarDataManager::Row &row,
                               std::weak_ptr<EconomicCalendarDataManager> manager, QWidget *parent)
        : QWidget(parent)
        , m_group(row.isHeader ? row.group : -1)
        , m_manager(std::move(manager))
    {
        setObjectName(row.isHeader ? QStringLiteral("calendarGroup") : QStringLiteral("calendarEvent"));
        setAttribute(Qt::WA_StyledBackground);
        // Makes Qt repaint the row as the mouse enters and leaves, which the :hover rule for
        // calendarGroup needs.
        setAttribute(Qt::WA_Hover);
        if (row.isHeader) {
            setCursor(Qt::PointingHandCursor);
        }
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
        line->setSpacing(0);
        const EconomicModel &event = *row.event;
        // Built for event rows too, though without text: its fixed width keeps the time column in
        // place under its title.
        auto *dateCell = new QWidget(this);
        dateCell->setFixedWidth(kCalDate);
        auto *dateLine = new QHBoxLayout(dateCell);
        dateLine->setContentsMargins(0, 0, 0, 0);
        dateLine->setSpacing(8);
        if (row.isHeader) {
            // 150 - 8 - 20 = 122, which leaves room for the spacing and the arrow within the date
            // column.
            dateLine->addWidget(cell(event.dateText, kCalDate - 8 - 20, dateCell));
            auto *arrow =
                new HoverImageWidget({.imagePath = row.isCollapsed ? DesktopImages::commonExpandDown()
                                                                   : DesktopImages::commonExpandUp(),
                                      .width = 20,
                                      .height = 20},
                                     dateCell);
            dateLine->addWidget(arrow);
        }
        dateLine->addStretch(1);
        line->addWidget(dateCell);
        line->addWidget(cell(event.timeText, kCalTime, this));
        line->addWidget(cell(event.country, kCalCurrency, this));
        line->addWidget(cell(event.type, 0, this), 1);
        line->addWidget(cell(event.actual, kCalActual, this));
        line->addWidget(cell(event.estimate, kCalForecast, this));
        line->addWidget(cell(event.previous, kCalPrevious, this));
        // Without this the labels and the arrow would be hit first; with it the release goes to
        // the row.
        for (QWidget *child : findChildren<QWidget *>()) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        column->addLayout(line, 1);
        column->addWidget(divider(this));
        setFixedHeight(44);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_group < 0) {
            return;
        }
        if (auto manager = m_manager.lock()) {
            // Posted because toggleGroup() makes the page rebuild, which removes this row while
            // its own handler would still be running. Just the index goes along; toggleGroup()
            // checks its range, as the groups may be replaced before it runs.
            QTimer::singleShot(0, manager.get(), [manager, group = m_group] { manager->toggleGroup(group); });
        }
    }

private:
    int m_group;
    std::weak_ptr<EconomicCalendarDataManager> m_manager;
};

} // namespace

EconomicCalendarPageView::EconomicCalendarPageView(GlobalDataManager &global, BusinessManager *business,
                                                   QWidget *parent, BookPanelViewModel *panel,
                                                   std::function<int()> serverZone)
    : QWidget(parent)
    , m_global(global)
    , m_manager(managerFor<EconomicCalendarDataManager>(
          global.pageModels, EconomicCalendarDataManager::tag, [business, &serverZone] {
              auto made = std::make_shared<EconomicCalendarDataManager>(business);
              made->setServerZone(std::move(serverZone));
              return made;
          }))
{
    setObjectName(QStringLiteral("newsPage"));
    setAttribute(Qt::WA_StyledBackground);
    // Header and table scroll sideways together under the table's own bar.
    const SidewaysPageColumn::Column page = SidewaysPageColumn::make(this, kMinWidth, QStringLiteral("news"));
    m_sideways = page.area;
    // The area's own bar stays hidden but keeps its range and value, which linkScrollBar() mirrors
    // in m_scrollBar.
    m_sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBar = new QScrollBar(Qt::Horizontal, this);
    m_scrollBar->setObjectName(QStringLiteral("calendarScrollBar"));
    m_scrollBar->setFixedHeight(kScrollBarHeight);
    m_scrollBar->hide();
    CustomScrollBarTheme::apply(m_scrollBar);
    layout()->addWidget(m_scrollBar);
    QVBoxLayout *column = page.column;
    QWidget *content = column->parentWidget();

    auto *header = new QWidget(content);
    header->setFixedHeight(35);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    headerLine->setSpacing(0);
    // The columns stand in the order of the cells in a row and of the keys in retranslate(); a new
    // column has to be added in all three places. 0 marks the event column, which stretches.
    const int widths[] = {kCalDate, kCalTime, kCalCurrency, 0, kCalActual, kCalForecast, kCalPrevious};
    for (const int width : widths) {
        QLabel *title = titleCell(width, header);
        m_titles << title;
        headerLine->addWidget(title, width == 0 ? 1 : 0);
    }
    column->addWidget(header);
    column->addWidget(divider(content));

    const SidewaysPageColumn::RowsList rows =
        SidewaysPageColumn::addRowsList(column, QStringLiteral("news"), kLoadingAt);
    m_rowsBox = rows.box;
    m_rowsLayout = rows.layout;
    m_loading = rows.loading;

    linkScrollBar();
    if (panel) {
        panel->addPageChangedObserver(observerName(this), this, [this](BookDesktopTabType tab) {
            if (tab == BookDesktopTabType::economic) {
                m_manager->requestIfStale(12);
            }
        });
    }

    connect(m_manager.get(), &EconomicCalendarDataManager::changed, this, &EconomicCalendarPageView::rebuild);
    connect(&Message::instance(), &Message::languageChanged, this, &EconomicCalendarPageView::retranslate);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        applyTheme();
        rebuild();
    });
    retranslate();
    applyTheme();
    rebuild();
}

EconomicCalendarPageView::~EconomicCalendarPageView()
{
    releaseManager(m_global, m_manager, EconomicCalendarDataManager::tag);
}

QList<QWidget *> EconomicCalendarPageView::rows() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        QWidget *row = m_rowsLayout->itemAt(i)->widget();
        if (row && !row->isHidden()) {
            shown << row;
        }
    }
    return shown;
}

bool EconomicCalendarPageView::showsLoading() const
{
    return !m_loading->isHidden();
}

void EconomicCalendarPageView::linkScrollBar()
{
    QScrollBar *table = m_sideways->horizontalScrollBar();
    // A table 1000 wide in a viewport of 700 has the range 0 to 300 and a page step of 700, so the
    // thumb covers 700 / (300 + 700) = 70 % of the track. When the table fits, max is 0 and the
    // bar hides.
    connect(table, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        // The bar's track stands for the whole table, its thumb for the visible part.
        m_scrollBar->setRange(min, max);
        m_scrollBar->setPageStep(m_sideways->viewport()->width());
        m_scrollBar->setSingleStep(m_sideways->horizontalScrollBar()->singleStep());
        m_scrollBar->setVisible(max > 0);
    });
    connect(table, &QScrollBar::valueChanged, this, [this](int offset) {
        if (m_barMovesTable || offset < 0) {
            return;
        }
        // setValue() signals at once, inside the call, so the flag tells the bar's own handler
        // that this move came from the table and must not be sent back. The other handler does the
        // same with m_barMovesTable.
        m_tableMovesBar = true;
        m_scrollBar->setValue(offset);
        m_tableMovesBar = false;
    });
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int offset) {
        if (m_tableMovesBar || offset < 0) {
            return;
        }
        m_barMovesTable = true;
        m_sideways->horizontalScrollBar()->setValue(offset);
        m_barMovesTable = false;
    });
}

void EconomicCalendarPageView::rebuild()
{
    SidewaysPageColumn::clearRows(m_rowsLayout);
    int at = 0;
    if (m_manager->isLoaded()) {
        for (const EconomicCalendarDataManager::Row &row : m_manager->models()) {
            m_rowsLayout->insertWidget(at++, new EconomicCalendarItemWidget(row, m_manager, m_rowsBox));
        }
    }
    m_loading->setVisible(!m_manager->isLoaded());
    m_loading->raise();
}

void EconomicCalendarPageView::retranslate()
{
    const char *const keys[] = {"economic_header_date",    "economic_header_time",
                                "economic_header_cur",     "economic_header_event",
                                "economic_header_actual",  "economic_header_forecast",
                                "economic_header_previous"};
    // Title i takes key i, so `keys` needs at least as many entries as m_titles, or the loop reads
    // past the array.
    for (int i = 0; i < m_titles.size(); ++i) {
        m_titles.at(i)->setText(Message::text(QString::fromLatin1(keys[i])));
    }
}

void EconomicCalendarPageView::applyTheme()
{
    setStyleSheet(pageStyle());
}
