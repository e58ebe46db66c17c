/*
 * Shows the access servers as a sheet: a handle on top, a line that starts a rescan, and one
 * tappable row for each server. The rows come from the shared prober, and rebuildRows replaces
 * them all at construction, after a theme or language change, and when the rescan calls back. A
 * tap on a row hands the server's ip and ms values to the choose callback; closing the sheet is
 * left to others. The rescan icon turns while the prober reports that it is reloading. Destroying
 * the sheet stops the icon and runs the close callback.
 */
#include "business/common/connection/access_server_list_sheet_widget.h"

#include "business/common/connection/access_server_list_widget.h"
#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_row_view.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/connection/turning_image_widget.h"
#include "core/languages/message_utils.h"
#include "res/colors/status_bar_colors.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/tap_detector.h"
#include "ui_kit/widgets/operate_gesture_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double kRescanIconSize = 15;
constexpr double kRescanGap = 5;
constexpr double kBarsGap = 5;
constexpr double kBelowHandle = 15;

const QString kRescanImage = QStringLiteral("assets/images/desktop_images/access_points_rescan.png");

// Looks the style up in the current theme at each call, so callers ask again after a theme change
// instead of keeping the result.
TextStyle sheetTextStyle(bool selected)
{
    TextStyle style = CurrentTheme::data().textTheme.displayMedium.value_or(TextStyle());
    if (selected) {
        style = style.withColor(StatusBarColors::compactSelectedText());
    }
    return style;
}

} // namespace

AccessServerListSheetWidget::AccessServerListSheetWidget(std::shared_ptr<AccessServerViewModel> prober,
                                                         ChooseCallback onChoose,
                                                         std::function<void()> onClose,
                                                         std::function<bool()> canRescan, QWidget *parent)
    : QWidget(parent)
    , m_prober(std::move(prober))
    , m_onChoose(std::move(onChoose))
    , m_onClose(std::move(onClose))
    , m_canRescan(std::move(canRescan))
{
    setObjectName(QStringLiteral("accessServerListSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSideInset, 0, kSideInset, kBottomInset);
    column->setSpacing(0);
    column->addWidget(new OperateGestureWidget);
    column->addSpacing(int(kBelowHandle + kLineInset));

    m_rescanLine = new QWidget;
    m_rescanLine->setObjectName(QStringLiteral("rescanLine"));
    auto *rescanLayout = new QHBoxLayout(m_rescanLine);
    rescanLayout->setContentsMargins(0, kLineInset, 0, kLineInset);
    rescanLayout->setSpacing(int(kRescanGap));
    TurningImageArgs iconArgs;
    iconArgs.path = kRescanImage;
    iconArgs.size = kRescanIconSize;
    // Passed as a function, so the colour can be looked up when it is needed instead of being
    // frozen at construction.
    iconArgs.tint = [] {
        return std::optional<QColor>(StatusBarColors::compactSignalFill());
    };
    m_rescanIcon = new TurningImageWidget(iconArgs);
    m_rescanLabel = new QLabel(Message::text(QStringLiteral("rescan_access_points")));
    rescanLayout->addWidget(m_rescanIcon);
    rescanLayout->addWidget(m_rescanLabel, 1);
    TapDetector::attach(m_rescanLine, [this] { rescan(); });
    column->addWidget(m_rescanLine);

    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    column->addLayout(m_rowsColumn);

    if (m_prober) {
        // The signal reports changes alone, so the current state is read once here; otherwise a
        // scan already under way would show a still icon when the sheet opens.
        m_rescanIcon->setTurning(m_prober->isReloading());
        // The prober is shared and may outlive the sheet. Naming the sheet as the receiver ends
        // the connection with it, so the lambda cannot run on a destroyed icon.
        connect(m_prober.get(), &AccessServerViewModel::isReloadingChanged, this,
                [this](bool reloading) { m_rescanIcon->setTurning(reloading); });
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        restyle();
        rebuildRows();
    });
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        m_rescanLabel->setText(Message::text(QStringLiteral("rescan_access_points")));
        rebuildRows();
    });
    // The label is styled first, so that the adjustSize at the end of rebuildRows measures it in
    // its new font. The theme handler above keeps the same order.
    restyle();
    rebuildRows();
}

AccessServerListSheetWidget::~AccessServerListSheetWidget()
{
    // The child widgets are still alive here, since QWidget's own destructor deletes them after
    // this body.
    m_rescanIcon->setTurning(false);
    if (m_onClose) {
        // Moved into a local, so the call does not run from the member. The sheet is already being
        // destroyed at this point, so the callback must not use it.
        const std::function<void()> onClose = std::move(m_onClose);
        onClose();
    }
}

void AccessServerListSheetWidget::rescan()
{
    // The rescan itself is shared with AccessServerListWidget; the sheet adds its prober, the way
    // to remake its rows and the test of whether a rescan is allowed.
    AccessServerListWidget::rescan(
        m_prober, this, [this] { rebuildRows(); }, m_canRescan);
}

void AccessServerListSheetWidget::restyle()
{
    const TextStyle style = sheetTextStyle(false);
    m_rescanLabel->setFont(style.font(m_rescanLabel->font()));
    QPalette palette = m_rescanLabel->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    m_rescanLabel->setPalette(palette);
    update();
}

void AccessServerListSheetWidget::rebuildRows()
{
    for (QWidget *line : std::as_const(m_rowLines)) {
        // Hiding takes the old line out of the layout at once, so old and new rows do not show
        // together. The deletion waits for the event loop, because a rebuild may be set off from
        // within the line's own tap.
        line->hide();
        line->deleteLater();
    }
    m_rowLines.clear();
    // The old rows are already gone at this point, so a sheet without a prober is left with an
    // empty list.
    if (!m_prober) {
        return;
    }
    for (const std::shared_ptr<AccessServerModel> &row : m_prober->accessServers()) {
        // Read once for each rebuild and captured by value in the text style, so the highlight
        // shows the choice as it stood when the row was made.
        const bool selected = m_prober->isSelected(*row);
        AccessServerRowStyle style;
        style.bars = SignalBarsShape::compactList();
        style.gapAfterBars = kBarsGap;
        style.textStyle = [selected] {
            return sheetTextStyle(selected);
        };
        style.barColors = {[] { return CurrentTheme::data().colorScheme.secondary; },
                           [] {
                               return StatusBarColors::compactSignalFill();
                           }};
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("accessServerRow"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, kLineInset, 0, kLineInset);
        layout->addWidget(new AccessServerRowView(row, style));
        // The handler holds a weak pointer and so does not itself keep the model alive. If the
        // model is gone by the time of the tap, nothing is chosen.
        TapDetector::attach(line, [this, weakRow = std::weak_ptr<AccessServerModel>(row)] {
            const auto chosen = weakRow.lock();
            if (chosen && m_onChoose) {
                m_onChoose(chosen->ip(), chosen->ms());
            }
        });
        m_rowsColumn->addWidget(line);
        m_rowLines.append(line);
    }
    // The number of rows may have changed, so the sheet takes the height that its content now asks
    // for.
    adjustSize();
}

void AccessServerListSheetWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath panel;
    // Only the two top corners are rounded.
    panel.addRoundedRect(box, kRadius, kRadius);
    // This rectangle starts one radius below the top and reaches the bottom edge, covering the two
    // lower rounded corners with square ones.
    panel.addRect(box.adjusted(0, kRadius, 0, 0));
    // The two shapes overlap over most of the panel. Under the default odd-even rule that overlap
    // would count as outside and stay unpainted.
    panel.setFillRule(Qt::WindingFill);
    painter.fillPath(panel, CurrentTheme::data().cardColor);
}

void AccessServerListSheetWidget::mousePressEvent(QMouseEvent *event)
{
    // A press on the panel is the sheet's own; it does not close the sheet.
    event->accept();
}
