/*
 * Builds the floating window that shows one symbol's details: a striped table of name and value
 * rows above painted week tables. The constructor assembles frame, bars, body and spinner first,
 * then chooses where the data comes from. With a server version above 0 the rows are read at once
 * from the business manager's record; otherwise they are fetched over HTTP, with the start of the
 * fetch governed by the sign-in state. Both ways fill the row members and then call setLoaded,
 * which rebuilds the body. The tables get their rows when they are constructed, so the members
 * must be filled before that call.
 */
#include "business/market_watch/ui/symbol_detail_widget.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/back_office/af_url.h"
#include "business/common/back_office/sign_in_helper.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "res/colors/market_watch_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/system_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kTop = 56;
constexpr int kFlashMs = 50;
constexpr int kBarHeight = 48;
constexpr int kPadding = 16;

// Font and colour come from the given text role. A missing role falls back to a default TextStyle,
// and a style without a colour takes the theme's icon colour.
QLabel *styledLabel(const QString &text, const std::optional<TextStyle> &role, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    // Without this, QLabel guesses the format, and a title or symbol containing markup-like
    // characters could be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style = role.value_or(TextStyle{});
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(theme.iconColor));
    label->setPalette(palette);
    return label;
}

// The painted columns of a week table.
class WeekTable : public QWidget
{
public:
    WeekTable(SymbolDetailPairs columns, QWidget *parent)
        : QWidget(parent)
        , m_columns(std::move(columns))
    {
        setObjectName(QStringLiteral("symbolDetailWeekTable"));
        // The extra pixel holds the closing border line of the last column. With few columns the
        // widget still fills weekWidth, and paintEvent draws the grid over the used part only.
        const int width = std::max(SymbolDetailWeekWidget::weekWidth,
                                   int(m_columns.size()) * SymbolDetailWeekWidget::weekItemWidth + 1);
        setFixedSize(width, SymbolDetailWeekWidget::kHeaderHeight + valueHeight() + 1);
    }

    // Height of the value area: the tallest wrapped value, at least one line and at most kMaxLines
    // lines, plus 10 pixels of padding. A tallest value of 30 gives 40. paintEvent takes the same
    // 10 off again, 5 above the text and 5 below, so the two must change together.
    int valueHeight() const
    {
        const QFontMetrics metrics(font());
        int tallest = metrics.height();
        for (const SymbolDetailPair &column : m_columns) {
            // The width less 6 matches the 3 pixel margins paintEvent leaves on either side of a
            // value; a different width would wrap differently from the painted text. The huge
            // height lets the text wrap freely, and the cap is applied afterwards.
            const QRect box =
                metrics.boundingRect(QRect(0, 0, SymbolDetailWeekWidget::weekItemWidth - 6, 100000),
                                     Qt::AlignHCenter | Qt::TextWordWrap, column.second);
            tallest = std::max(
                tallest, std::min(box.height(), SymbolDetailWeekWidget::kMaxLines * metrics.lineSpacing()));
        }
        return tallest + 10;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ThemeData &theme = CurrentTheme::data();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int item = SymbolDetailWeekWidget::weekItemWidth;
        const int header = SymbolDetailWeekWidget::kHeaderHeight;
        const int used = int(m_columns.size()) * item;
        painter.setPen(theme.dividerColor);
        // An outline drawn with a one pixel pen covers one pixel more than the rectangle's size,
        // hence the height less 1 and, right to left, the start one pixel further left.
        painter.drawRect(QRect(rtl ? width() - used - 1 : 0, 0, used, height() - 1));
        const TextStyle style = theme.textTheme.labelSmall.value_or(TextStyle{});
        painter.setFont(style.font(font()));
        for (int i = 0; i < m_columns.size(); ++i) {
            // Right to left, the first column sits at the right edge. With 7 columns of 100 in a
            // width of 701, column 0 starts at 600 and column 6 at 0; left to right they start at
            // 0 and 600.
            const int x = rtl ? width() - (i + 1) * item - 1 : i * item;
            painter.setPen(theme.dividerColor);
            painter.drawLine(x, header, x + item, header);
            // The separator lies on the side facing the next column, which is the left side when
            // right to left. The last column needs none because the outer border closes it.
            if (i + 1 < m_columns.size()) {
                const int line = rtl ? x : x + item;
                painter.drawLine(line, 0, line, height() - 1);
            }
            painter.setPen(style.colorOr(theme.iconColor));
            painter.drawText(QRect(x, 0, item, header), Qt::AlignCenter, m_columns.at(i).first);
            painter.drawText(QRect(x + 3, header + 5, item - 6, height() - header - 10),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_columns.at(i).second);
        }
    }

private:
    SymbolDetailPairs m_columns;
};

} // namespace

// ---- info table ----------------------------------------------------------------------------

SymbolDetailInfoWidget::SymbolDetailInfoWidget(SymbolDetailPairs rows, QWidget *parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("symbolDetailInfo"));
    // The height follows the row count alone, so an empty table takes no room in the body.
    setFixedHeight(int(m_rows.size()) * kRowHeight);
}

QSize SymbolDetailInfoWidget::sizeHint() const
{
    return {SymbolDetailWeekWidget::weekWidth, int(m_rows.size()) * kRowHeight};
}

void SymbolDetailInfoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const TextStyle style = theme.textTheme.labelSmall.value_or(TextStyle{});
    painter.setFont(style.font(font()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const QRect row(0, i * kRowHeight, width(), kRowHeight);
        // Rows count from 0, so the second, fourth and so on get the shaded colour. Each row
        // paints its own full background.
        painter.fillRect(row, i % 2 == 1 ? SymbolDetailColors::oddRow(theme.isDark()) : theme.cardColor);
        painter.setPen(style.colorOr(theme.iconColor));
        const QRect text = row.adjusted(10, 0, -10, 0);
        // Leading and trailing follow the widget's layout direction, so names and values swap
        // sides by themselves when right to left. Only percentShown has to be told the direction.
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading, m_rows.at(i).first);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignTrailing,
                         SymbolDetailData::percentShown(m_rows.at(i).second, rtl));
    }
}

// ---- week table ----------------------------------------------------------------------------

SymbolDetailWeekWidget::SymbolDetailWeekWidget(const QString &title, SymbolDetailPairs columns,
                                               QWidget *parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("symbolDetailWeek"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(8);
    column->addWidget(styledLabel(title, CurrentTheme::data().textTheme.titleSmall, this));
    auto *table = new WeekTable(m_columns, this);
    if (scrolls()) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("symbolDetailWeekScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidget(table);
        // The vertical bar is switched off, so the height has to include the horizontal bar's
        // thickness; otherwise the bar would cover the bottom of the values with no way to scroll
        // to them.
        scroll->setFixedSize(weekWidth, table->height() + CustomScrollBarTheme::kThickness + 2);
        CustomScrollBarTheme::apply(scroll);
        column->addWidget(scroll);
    } else {
        column->addWidget(table);
    }
}

// Uses the same sum as WeekTable's width, including the border pixel. A table exactly weekWidth
// wide still fits and gets no scroll area.
bool SymbolDetailWeekWidget::scrolls() const
{
    return m_columns.size() * weekItemWidth + 1 > weekWidth;
}

int SymbolDetailWeekWidget::valueHeight() const
{
    const auto *table = findChild<WeekTable *>();
    return table ? table->valueHeight() : 0;
}

// ---- window -----------------------------------------------------------------------------

SymbolDetailWidget::SymbolDetailWidget(const QString &symbol, BusinessManager *business,
                                       NetWorkUtils *network, HttpUtils &http, SignInHelper *backOffice,
                                       const AppConfigs &configs, const Session &session, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_business(business)
    , m_network(network)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_configs(configs)
    , m_session(session)
{
    setObjectName(QStringLiteral("symbolDetailWidget"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: the name and the close icon over the accent line.
    auto *bar = new QWidget(inner);
    bar->setFixedHeight(kBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(kPadding, 0, kPadding, 0);
    barRow->addWidget(styledLabel(symbol, CurrentTheme::data().textTheme.titleSmall, bar));
    barRow->addStretch(1);
    auto *close = new HoverImageWidget({DesktopImages::commonClose(), 20, 20, false, std::nullopt,
                                        [this] {
                                            closeWindow();
                                        }},
                                       bar);
    close->setObjectName(QStringLiteral("symbolDetailClose"));
    barRow->addWidget(close);
    column->addWidget(bar);
    auto *accent = new QWidget(inner);
    accent->setFixedHeight(2);
    accent->setAutoFillBackground(true);
    QPalette accentPalette = accent->palette();
    accentPalette.setColor(QPalette::Window, MarketWatchColors::tabAccent(CurrentTheme::isDark()));
    accent->setPalette(accentPalette);
    column->addWidget(accent);

    // Body.
    auto *scroll = new QScrollArea(inner);
    scroll->setObjectName(QStringLiteral("symbolDetailBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CustomScrollBarTheme::apply(scroll);
    // The content widget and its column live as long as the window; rebuildBody only swaps the
    // items inside them.
    m_bodyContent = new QWidget;
    m_bodyColumn = new QVBoxLayout(m_bodyContent);
    m_bodyColumn->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    scroll->setWidget(m_bodyContent);
    column->addWidget(scroll, 1);

    // Bottom bar.
    auto *bottom = new QWidget(inner);
    bottom->setFixedHeight(kBarHeight + 8);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(kPadding, 0, kPadding, 0);
    bottomRow->addStretch(1);
    CommonHoverButtonArgs cancel;
    cancel.title = Message::text(QStringLiteral("cancel_upper"));
    cancel.width = 120;
    cancel.height = 36;
    cancel.onTap = [this] {
        closeWindow();
    };
    auto *cancelButton = new CommonHoverButton(cancel, bottom);
    cancelButton->setObjectName(QStringLiteral("symbolDetailCancel"));
    bottomRow->addWidget(cancelButton);
    column->addWidget(bottom);

    // The spinner is a child of the inner widget but in no layout, so rebuildBody has to place it
    // by hand.
    m_spinner = new LoadingIndicator(inner);
    ClassicStyleShadowBorderArgs frameArgs;
    frameArgs.child = inner;
    frameArgs.width = kWindowWidth;
    frameArgs.height = kWindowHeight;
    frameArgs.color = CurrentTheme::data().cardColor;
    m_frame = new ClassicStyleShadowBorderWidget(frameArgs);

    PositionChangeableArgs panelArgs;
    panelArgs.child = m_frame;
    panelArgs.width = kWindowWidth;
    panelArgs.height = kWindowHeight;
    // Centres the panel horizontally: a screen 1000 pixels wider than the window gives a start of
    // 500. On a screen narrower than the window the result would be negative, so it is held at 0.
    panelArgs.initialStart =
        std::max(0.0, (SystemUtils::getSafeScreenWidth(parent ? parent : this) - kWindowWidth) / 2);
    panelArgs.initialTop = kTop;
    // The panel reports taps both inside and outside; only those outside make the frame flash.
    panelArgs.onTap = [self = QPointer<SymbolDetailWidget>(this)](bool inside) {
        if (self && !inside) {
            self->flash();
        }
    };
    m_floating = new PositionChangeableByDraggingWidget(panelArgs, this);

    // This branch needs no sign-in and no request. A missing record leaves the rows empty, and the
    // window still counts as loaded. It returns before any listener is registered, which is why
    // m_listening stays unset.
    if (m_configs.serverVersion > 0) {
        // MT gateway: the server's record, at once.
        if (const SymbolPtr record = m_business ? m_business->findSymByName(symbol) : nullptr) {
            m_infoRows = SymbolDetailData::mtInfoRows(*record);
            m_tradeRows = SymbolDetailData::mtScheduleRows(*record);
        }
        setLoaded();
        return;
    }
    const QPointer<SymbolDetailWidget> self(this);
    const auto request = [self] {
        if (!self) {
            return;
        }
        // The sign-in state has three values. True asks for the data, false ends the wait with
        // what there is, and an unset value equals neither, so nothing happens and the spinner
        // stays. The check of m_loaded keeps a later false from rebuilding tables that are already
        // shown.
        const std::optional<bool> signedIn = self->m_session.userInfo().boSignedIn;
        if (signedIn == true) {
            QCoro::connect(self->requestData(), self.data(), [] {});
        } else if (signedIn == false && !self->m_loaded) {
            // The back office cannot be asked: show what there is instead of turning forever.
            self->setLoaded();
        }
    };
    // At opening the data is asked for once the sign-in's result is known,
    // failed or not: the request itself tells whether the back office
    // answers, and a refused one ends in the empty tables all the same.
    const auto requestNow = [self, request] {
        if (self && self->m_session.userInfo().boSignedIn == false) {
            QCoro::connect(self->requestData(), self.data(), [] {});
            return;
        }
        request();
    };
    if (m_backOffice) {
        // Tells the destructor to remove the listener. It does so through m_backOffice, so the
        // helper has to outlive this window.
        m_listening = true;
        m_backOffice->addEventListener(request, requestNow, listenerKey());
    } else {
        requestNow();
    }
    // Reads m_loaded, so it shows the spinner while an answer is pending and the tables if loading
    // has already finished.
    rebuildBody();
}

SymbolDetailWidget::~SymbolDetailWidget()
{
    // Either token is null if its request was never made. Cancelling matters beyond the QPointer
    // checks in requestData, since a QPointer to this widget is still set while this destructor
    // body runs.
    for (const CancelTokenPtr &token : {m_settingsToken, m_scheduleToken}) {
        if (token) {
            token->cancel();
        }
    }
    if (m_listening) {
        m_backOffice->removeEventListener(listenerKey());
    }
}

// The object's address makes the key differ between windows open at the same time. It does not
// change during the window's life, so the destructor removes the very listener the constructor
// added.
QString SymbolDetailWidget::listenerKey() const
{
    return QStringLiteral("symbolDetail") + NumberFormat::integer(qint64(quintptr(this)));
}

// Decimal places for the info rows. Without a business manager or record, or with a dec below 1,
// it falls back to 2: a dec of 5 gives 5, a dec of 0 gives 2.
int SymbolDetailWidget::digits() const
{
    const SymbolPtr record = m_business ? m_business->findSymByName(m_symbol) : nullptr;
    return record && record->dec >= 1 ? record->dec : 2;
}

// Works in two steps: the symbol's own settings first, then the general schedule if the settings
// brought no trading hours. The window can be closed or a new call can start during either wait,
// so after each one the guard and that step's token are checked before any member is touched.
QCoro::Task<> SymbolDetailWidget::requestData()
{
    const QPointer<SymbolDetailWidget> self(this);
    if (m_settingsToken) {
        m_settingsToken->cancel();
    }
    m_settingsToken = CancelToken::create();
    // A later call puts a new token in the member. This run must check its own copy, or it would
    // see the new, uncancelled token and carry on with an outdated answer.
    const CancelTokenPtr settingsToken = m_settingsToken;
    ++m_requests;
    const HttpResponse settings = co_await AF::get(
        m_http, AFUrl::getSymbolSetting2(m_session),
        {.cancelToken = settingsToken,
         .params = QVariantMap{{QStringLiteral("symbol"), m_symbol},
                               {QStringLiteral("account"), AFUrl::boCurrentLogin(m_session)}}});
    if (!self || settingsToken->isCancelled()) {
        co_return;
    }
    SymbolDetailPairs trade;
    // On any other status the info and swap rows keep what they had, and the empty trade list
    // leads into the second request.
    if (settings.statusCode == 200) {
        const QVariantMap data = settings.data.toMap().value(QStringLiteral("data")).toMap();
        // A second answer replaces the rows of the first.
        m_infoRows =
            SymbolDetailData::infoRows(m_symbol, data.value(QStringLiteral("Symbol")).toMap(), digits());
        m_swapRows = SymbolDetailData::swapRows(data.value(QStringLiteral("SwapSchedule")).toList());
        trade = SymbolDetailData::tradeScheduleRows(data.value(QStringLiteral("TradeSchedule")).toList(),
                                                    m_symbol);
    }
    // Reached after a failed first request as well as after a good answer that held no trading
    // hours.
    if (trade.isEmpty()) {
        if (m_scheduleToken) {
            m_scheduleToken->cancel();
        }
        m_scheduleToken = CancelToken::create();
        const CancelTokenPtr scheduleToken = m_scheduleToken;
        ++m_requests;
        AF::PostArgs args;
        args.cancelToken = scheduleToken;
        args.params = QVariantMap{{QStringLiteral("serverType"), QStringLiteral("zds")},
                                  {QStringLiteral("postData"), SymbolDetailData::systemScheduleMessage()}};
        // Kept in a local: the window may be gone when the answer comes.
        NetWorkUtils *const network = m_network;
        if (network) {
            network->showRequestErrors = false;
        }
        const HttpResponse schedule =
            co_await AF::post(m_http, AFUrl::getZDSZQSInfo(m_session), std::move(args));
        // Set back before the checks below, because their early return would otherwise leave the
        // flag off once the window is closed or the request cancelled.
        if (network) {
            network->showRequestErrors = true;
        }
        if (!self || scheduleToken->isCancelled()) {
            co_return;
        }
        if (schedule.statusCode == 200) {
            trade =
                SymbolDetailData::systemScheduleRows(SymbolDetailData::systemScheduleItems(schedule.data));
        }
    }
    // Assigned even when empty, so a repeated request that finds no hours clears the earlier ones.
    m_tradeRows = std::move(trade);
    setLoaded();
}

// A repeated request does not reset the flag, so the old tables stay on screen until new rows
// arrive and no spinner shows in between.
void SymbolDetailWidget::setLoaded()
{
    m_loaded = true;
    rebuildBody();
}

void SymbolDetailWidget::rebuildBody()
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here, the widget first because it is reached through the item. The trailing stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_bodyColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_spinner->setVisible(!m_loaded);
    if (m_loaded) {
        m_bodyColumn->addWidget(new SymbolDetailInfoWidget(m_infoRows, m_bodyContent));
        // Only server version 0 fills the swap rows, so other versions leave the table out instead
        // of showing it empty.
        if (m_configs.serverVersion == 0) {
            m_bodyColumn->addWidget(new SymbolDetailWeekWidget(Message::text(QStringLiteral("swap_schedule")),
                                                               m_swapRows, m_bodyContent));
        }
        m_bodyColumn->addWidget(new SymbolDetailWeekWidget(Message::text(QStringLiteral("trade_sessions")),
                                                           m_tradeRows, m_bodyContent));
    }
    // Takes up the spare height so that the tables stay at the top.
    m_bodyColumn->addStretch(1);
    const QSize spinner = m_spinner->sizeHint();
    // Centred on the whole window, bars included, not on the body alone: a spinner 40 wide in a
    // window 600 wide would start at 280.
    m_spinner->setGeometry((kWindowWidth - spinner.width()) / 2, (kWindowHeight - spinner.height()) / 2,
                           spinner.width(), spinner.height());
    m_spinner->raise();
}

bool SymbolDetailWidget::isHighlighted() const
{
    return m_frame->isHighlighted();
}

// Lights the frame for kFlashMs. Taps that come while it is lit are ignored, so they neither
// prolong the flash nor start a second timer.
void SymbolDetailWidget::flash()
{
    if (m_frame->isHighlighted()) {
        return;
    }
    m_frame->setHighlighted(true);
    AppClock::singleShot(kFlashMs, this, [this] { m_frame->setHighlighted(false); });
}

// Closes the nearest overlay layer among the ancestors and leaves the rest to it. Without such a
// layer the widget deletes itself, and only later, because the call comes from a tap on one of its
// own buttons, which must not be destroyed while its handler is running.
void SymbolDetailWidget::closeWindow()
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(widget)) {
            layer->close();
            return;
        }
    }
    deleteLater();
}

void SymbolDetailWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating panel is in no layout, so it has to be stretched over the whole widget on every
    // resize.
    m_floating->setGeometry(rect());
}
