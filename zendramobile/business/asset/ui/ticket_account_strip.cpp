/*
 * Paints a narrow account line: labelled balance, equity and margin figures at the start, open
 * profit at the end. A change of values or language runs refresh(), which collects the texts and
 * hands them to fitLines(); a change of width runs fitLines() alone on the stored texts.
 * fitLines() decides between one line and two and fixes the strip's height to match, so the layout
 * around it has to cope with a height that changes.
 */
#include "business/asset/ui/ticket_account_strip.h"

#include "business/asset/account_page_data_manager.h"
#include "business/asset/ui/account_header_info_widget.h"
#include "business/asset/ui/account_label.h"
#include "core/languages/message_utils.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/left_to_right_cells.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString kGap = QStringLiteral("  ");

QString labelled(const QString &key, const QString &value)
{
    return Message::text(key) + QStringLiteral(": ") + value;
}

} // namespace

TicketAccountStripWidget::TicketAccountStripWidget(std::shared_ptr<AccountPageDataManager> manager,
                                                   const Session &session, QWidget *parent)
    : QWidget(parent)
    , m_source(new AccountMTValues(std::move(manager), session, this))
    , m_scroll(new QScrollArea(this))
    , m_start(new AccountLabel(AccountLabel::Role::headerValue))
    , m_startSecond(new AccountLabel(AccountLabel::Role::headerValue))
    , m_profitLabel(new AccountLabel(AccountLabel::Role::headerValue))
    , m_profitValue(new AccountLabel(AccountLabel::Role::headerValue))
{
    setObjectName(QStringLiteral("ticketAccountStrip"));
    setFixedHeight(kHeight);
    m_start->setObjectName(QStringLiteral("ticketAccountStripStart"));
    m_profitValue->setObjectName(QStringLiteral("ticketAccountStripProfit"));
    // An amount alone keeps its minus in front in Arabic.
    m_profitValue->setLayoutDirection(Qt::LeftToRight);

    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(kSideRoom, 0, kSideRoom, 0);
    row->setSpacing(0);
    auto *start = new QVBoxLayout;
    start->setContentsMargins(0, 0, 0, 0);
    start->setSpacing(0);
    start->addStretch(1);
    start->addWidget(m_start);
    start->addWidget(m_startSecond);
    start->addStretch(1);
    m_startSecond->setObjectName(QStringLiteral("ticketAccountStripStartSecond"));
    m_startSecond->hide();
    row->addLayout(start);
    row->addStretch(1);
    // fitLines() subtracts this gap and both side margins when it works out the room, so the two
    // places must change together.
    row->addSpacing(kEndGap);
    row->addWidget(m_profitLabel);
    row->addWidget(m_profitValue);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(line);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip paints the page's colour; its parts let it show through.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the background fill on for the widget it is
    // given.
    line->setAutoFillBackground(false);
    auto *column = new QHBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);

    connect(m_source, &AccountMTValues::changed, this, &TicketAccountStripWidget::refresh);
    connect(&Message::instance(), &Message::languageChanged, this, &TicketAccountStripWidget::refresh);
    // Repainting is enough for the background, since paintEvent() reads the theme's colour each
    // time.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void TicketAccountStripWidget::refresh()
{
    using Cell = AccountMTValues::Cell;
    // A figure without a cell yields an empty text, so its label still shows.
    const auto valueOf = [this](Cell which) {
        const AccountCellDataObj *cell = m_source->cell(which);
        return cell ? cell->value() : QString();
    };
    const QStringList parts{
        labelled(QStringLiteral("balance"), m_source->balanceText()),
        labelled(QStringLiteral("wallet_value_equity"), valueOf(Cell::equity)),
        labelled(QStringLiteral("wallet_subtitle_margin"), valueOf(Cell::required)),
        labelled(QStringLiteral("wallet_available_margin"), valueOf(Cell::available)),
        labelled(QStringLiteral("wallet_value_margin_level"), valueOf(Cell::marginLevel)),
    };
    m_parts = parts;
    m_startText = parts.join(kGap);

    const AccountCellDataObj *profit = m_source->cell(Cell::openPL);
    // Label, value and colour come from one cell; without it all three are reset, so nothing stale
    // remains.
    m_profitLabel->setText(profit ? Message::text(profit->titleKey()) + QStringLiteral(": ") : QString());
    m_profitValue->setText(profit ? profit->value() : QString());
    m_profitValue->setTextColor(profit ? profit->color() : std::nullopt);
    fitLines();
}

void TicketAccountStripWidget::fitLines()
{
    // One line while the whole of it fits the page; else the pairs go on as
    // many of the first line as fit and the rest on a second line under it.
    const QFontMetricsF metrics(m_start->font());
    const double end =
        metrics.horizontalAdvance(m_profitLabel->text()) + metrics.horizontalAdvance(m_profitValue->text());
    // The room left for the pairs: the width less the margins, the fixed gap and the profit texts,
    // which are measured in m_start's font because their labels have the same role.
    const double room = width() - 2 * kSideRoom - kEndGap - end;
    int first = int(m_parts.size());
    if (metrics.horizontalAdvance(m_startText) > room) {
        // The first pair stays on the first line even when it is too wide. With a room of 300,
        // pairs of 100 and gaps of 8, two pairs take 208 and fit, three take 316 and do not, so
        // two stay and three move down.
        first = 1;
        while (first < m_parts.size() &&
               metrics.horizontalAdvance(m_parts.mid(0, first + 1).join(kGap)) <= room) {
            ++first;
        }
    }
    const bool twoLines = first < m_parts.size();
    m_start->setText(LeftToRightText::isolateNumbers(m_parts.mid(0, first).join(kGap)));
    m_startSecond->setText(twoLines ? LeftToRightText::isolateNumbers(m_parts.mid(first).join(kGap))
                                    : QString());
    m_startSecond->setVisible(twoLines);
    setFixedHeight(twoLines ? kTwoLineHeight : kHeight);
}

void TicketAccountStripWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // fitLines() may change the height, which brings another resize; checking the width alone
    // stops that one from starting the fitting again.
    if (event->oldSize().width() != width()) {
        fitLines();
    }
}

void TicketAccountStripWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().scaffoldColor);
}

void TicketAccountStripWidget::wheelEvent(QWheelEvent *event)
{
    // Any wheel moves the line sideways: it has no other way to go.
    const QPoint delta = event->angleDelta();
    // A sideways movement wins when both are present. One notch down, -120, raises the bar's value
    // by 120, and setValue() keeps the result within its range.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // With nothing hidden the wheel is left to the parent, so a page around the strip can still
    // scroll.
    if (step == 0 || bar->maximum() == 0) {
        event->ignore();
        return;
    }
    bar->setValue(bar->value() - step);
    event->accept();
}
