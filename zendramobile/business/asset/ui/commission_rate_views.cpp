/*
 * Builds the rows and tabs that show commission rates. A tab puts an optional account-wide block
 * above a scrolling list with one collapsible widget per symbol, and both compose their lines from
 * the same small helpers. The per-symbol widgets keep raw pointers into the caller's row list and
 * write the expanded state back there, so that list must outlive them and must not move its
 * elements meanwhile. Beside the block and the details, plain strings record the lines shown.
 */
#include "business/asset/ui/commission_rate_views.h"

#include "business/asset/ui/account_label.h"
#include "core/languages/message_utils.h"
#include "res/asset_image.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kLineHeight = 28;
constexpr int kIndent = 24;
constexpr int kRadioSize = 18;

QLabel *radioImage(bool selected, QWidget *parent)
{
    auto *image = new QLabel(parent);
    image->setFixedSize(kRadioSize, kRadioSize);
    const QString path = selected ? DesktopImages::commonRadioSelect() : DesktopImages::commonRadioUnSelect();
    image->setPixmap(AssetImage::pixmap(path, QSize(kRadioSize, kRadioSize), image->devicePixelRatioF()));
    return image;
}

// A line with a text at the start and a view (or text) at the end.
QWidget *line(const QString &start, QWidget *end, QWidget *parent, int indent = 0)
{
    auto *row = new QWidget(parent);
    row->setFixedHeight(kLineHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(indent, 0, 0, 0);
    auto *label = new AccountLabel(AccountLabel::Role::label, row);
    label->setText(start);
    layout->addWidget(label);
    layout->addStretch(1);
    // The row takes the end view over, so callers may create it without a parent; it is deleted
    // together with the row.
    end->setParent(row);
    layout->addWidget(end);
    return row;
}

// Returned without a parent, so the caller has to give it one: line() does so, and the head of a
// symbol row does it by hand.
AccountLabel *valueText(const QString &text)
{
    auto *label = new AccountLabel(AccountLabel::Role::value);
    label->setText(text);
    return label;
}

} // namespace

// ---- AccountCommissionRateView -------------------------------------------------------------

AccountCommissionRateView::AccountCommissionRateView(const AccountRateSymbolModel &row, const QString &title,
                                                     QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new AccountLabel(AccountLabel::Role::title, this);
    heading->setText(title);
    heading->setFixedHeight(kLineHeight);
    column->addWidget(heading);
    m_lines << title;
    column->addWidget(line(row.symbol, valueText(row.perUnitValue()), this));
    m_lines << row.symbol + QLatin1Char('|') + row.perUnitValue();
    if (row.minCommission) {
        const QString label = Message::text(QStringLiteral("min_commission"));
        column->addWidget(line(label, valueText(*row.minCommission), this));
        m_lines << label + QLatin1Char('|') + *row.minCommission;
    }
    // Missing and false differ here: a missing value drops the whole line, while a value of false
    // still gets a line, with the unselected image.
    if (row.useDealtCcy) {
        const QString label = Message::text(QStringLiteral("use_dealt_ccy"));
        column->addWidget(line(label, radioImage(*row.useDealtCcy, nullptr), this));
        m_lines << label + (*row.useDealtCcy ? QStringLiteral("|radio:on") : QStringLiteral("|radio:off"));
    }
    column->addWidget(new CommonLine({}, this));
}

// ---- AccountCommissionRateWidget -----------------------------------------------------------

AccountCommissionRateWidget::AccountCommissionRateWidget(AccountRateSymbolModel *row, QWidget *parent)
    : QWidget(parent)
    , m_row(row)
    , m_arrow(new QLabel)
    , m_details(new QWidget(this))
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QWidget(this);
    head->setFixedHeight(kLineHeight);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    m_arrow->setParent(head);
    m_arrow->setFixedSize(12, 12);
    headRow->addWidget(m_arrow);
    auto *symbol = new AccountLabel(AccountLabel::Role::headerValue, head);
    symbol->setText(row->symbol);
    headRow->addWidget(symbol);
    headRow->addStretch(1);
    auto *rate = valueText(row->perUnitValue());
    rate->setParent(head);
    headRow->addWidget(rate);
    column->addWidget(head);
    // rebuild() fetches this layout from m_details, so it has to exist before the call at the end.
    auto *detailColumn = new QVBoxLayout(m_details);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    column->addWidget(m_details);
    column->addWidget(new CommonLine({}, this));
    rebuild();
}

// Asks for the explicit hidden flag and not isVisible(), which would say no for opened details as
// long as the panel around them is not on screen.
bool AccountCommissionRateWidget::detailsShown() const
{
    return !m_details->isHidden();
}

// Flips the flag in the shared row, not in the widget, so a widget built later for the same row
// opens in the same state.
void AccountCommissionRateWidget::toggle()
{
    m_row->isExpanded = !m_row->isExpanded;
    rebuild();
}

void AccountCommissionRateWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the widget, so a press can be called off by dragging away
    // first. The area includes opened details, since they are part of the same widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
    }
    QWidget::mouseReleaseEvent(event);
}

// Brings the arrow and the details in line with the row's flag. The details are thrown away and
// made again on each call, not just hidden, so m_detailLines is empty whenever the row is
// collapsed.
void AccountCommissionRateWidget::rebuild()
{
    const QString arrow =
        m_row->isExpanded ? DesktopImages::commonExpandDown() : DesktopImages::commonExpandUp();
    m_arrow->setPixmap(AssetImage::pixmap(arrow, QSize(12, 12), m_arrow->devicePixelRatioF()));
    // Direct children only: each is a complete line that deletes its own labels. A deep search
    // would list those labels too and delete them a second time.
    qDeleteAll(m_details->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_detailLines.clear();
    m_details->setVisible(m_row->isExpanded);
    if (!m_row->isExpanded) {
        return;
    }
    QLayout *layout = m_details->layout();
    const auto add = [&](const QString &label, QWidget *end, const QString &text) {
        layout->addWidget(line(label, end, m_details, kIndent));
        m_detailLines << label + QLatin1Char('|') + text;
    };
    const QString assetType = m_row->assetTypeName();
    add(Message::text(QStringLiteral("asset_type")), valueText(assetType), assetType);
    // A row without a mode still gets its line, with an empty value, unlike the two optional lines
    // below.
    const QString mode = m_row->mode.value_or(QString());
    add(Message::text(QStringLiteral("mode")), valueText(mode), mode);
    if (m_row->minCommission) {
        add(Message::text(QStringLiteral("min_commission")), valueText(*m_row->minCommission),
            *m_row->minCommission);
    }
    if (m_row->useDealtCcy) {
        add(Message::text(QStringLiteral("use_dealt_ccy")), radioImage(*m_row->useDealtCcy, nullptr),
            *m_row->useDealtCcy ? QStringLiteral("radio:on") : QStringLiteral("radio:off"));
    }
}

// ---- CommissionRateTabWidget ---------------------------------------------------------------

CommissionRateTabWidget::CommissionRateTabWidget(const std::optional<AccountRateSymbolModel> &accountRow,
                                                 QList<AccountRateSymbolModel> *rows, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    // These two headings have no entries in the language tables: they read
    // the same in every language.
    if (accountRow) {
        m_accountView =
            new AccountCommissionRateView(*accountRow, Message::text(QStringLiteral("By Account")), this);
        column->addWidget(m_accountView);
    }
    auto *heading = new AccountLabel(AccountLabel::Role::title, this);
    heading->setObjectName(QStringLiteral("commissionBySymbol"));
    heading->setText(Message::text(QStringLiteral("By Symbol")));
    heading->setFixedHeight(kLineHeight);
    column->addWidget(heading);
    // With no rows the heading stands alone, and the stretch holds it at the top.
    if (!rows || rows->isEmpty()) {
        column->addStretch(1);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    // Has to loop by reference: each widget keeps the address of the list's own element, and a
    // copy would be gone at the end of its pass.
    for (AccountRateSymbolModel &row : *rows) {
        auto *widget = new AccountCommissionRateWidget(&row, list);
        m_rowWidgets << widget;
        listColumn->addWidget(widget);
    }
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}
