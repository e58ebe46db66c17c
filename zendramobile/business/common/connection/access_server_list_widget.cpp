/*
 * Builds the framed desktop list of access servers and keeps it in step with the prober it shares
 * with other lists. The constructor makes the fixed parts (title, Rescan line, empty rows column)
 * and subscribes to reload, theme and language changes; rebuildRows then fills the column from the
 * prober's current rows. A tap on Rescan goes through the static rescan, which marks the prober as
 * reloading, and that mark turns the icon in whichever list listens to the same prober. Latency
 * changes need no rebuild, because the row views repaint themselves; a new set of rows does.
 */
#include "business/common/connection/access_server_list_widget.h"

#include "business/common/connection/access_server_model.h"
#include "business/common/connection/access_server_row_view.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/connection/turning_image_widget.h"
#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/colors/status_bar_colors.h"
#include "res/colors/window_chrome_colors.h"
#include "res/current_theme.h"
#include "res/zd_color.h"
#include "ui_kit/widgets/hover_color_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double kTextSize = 13;
constexpr double kTitleInset = 5;
constexpr double kRowInset = 8;
constexpr double kRescanIconSize = 15;
constexpr double kRescanGap = 8;

const QString kRescanImage = QStringLiteral("assets/images/desktop_images/access_points_rescan.png");

// Size 13 in "Roboto_Regular": the small title role for the host in use, the
// large display role for the others and the headings.
TextStyle listTextStyle(bool selected)
{
    const TextThemeData &roles = CurrentTheme::data().textTheme;
    // The theme may leave either role unset; a default TextStyle then stands in, and the size and
    // family below are applied in both cases.
    const std::optional<TextStyle> &role = selected ? roles.titleSmall : roles.displayLarge;
    return role.value_or(TextStyle()).withFontSize(kTextSize).withFontFamily(AppFonts::robotoRegular);
}

// Applies font and colour to a label. A style without a colour keeps the label's present text
// colour, so restyling never needs a colour in the theme.
void styleLabel(QLabel *label, const TextStyle &style)
{
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
}

// The title: the card colour with a line along its bottom.
class TitleStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::data().cardColor);
        // Painted after the card colour, or the fill would cover it. It takes the last pixel row:
        // in a strip 26 high it spans y 25 to 26.
        painter.fillRect(QRectF(0, height() - 1, width(), 1), StatusBarColors::accessListTitleLine());
    }
};

// The panel inside the frame: the card colour with a border of one pixel.
class ListPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ThemeData &theme = CurrentTheme::data();
        painter.fillRect(rect(), theme.cardColor);
        painter.setPen(QPen(theme.shadowColor, 1));
        // A pen one pixel wide is centred on its path, so the half-pixel inset puts the border on
        // whole pixels. For a panel 255 wide the path runs from 0.5 to 254.5 and the stroke covers
        // pixel columns 0 and 254.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

AccessServerListWidget::AccessServerListWidget(std::shared_ptr<AccessServerViewModel> prober,
                                               ChooseCallback onChoose, QWidget *parent)
    : QWidget(parent)
    , m_prober(std::move(prober))
    , m_onChoose(std::move(onChoose))
{
    setObjectName(QStringLiteral("accessServerList"));
    auto *outer = new QVBoxLayout(this);
    // This margin is where the frame drawn in paintEvent shows; the panel covers the rest. With a
    // panel of 255 and 3 on both sides the list needs a width of 261.
    outer->setContentsMargins(kFrameInset, kFrameInset, kFrameInset, kFrameInset);
    outer->setSpacing(0);
    m_panel = new ListPanel;
    m_panel->setFixedWidth(int(kPanelWidth));
    outer->addWidget(m_panel, 0, Qt::AlignTop | Qt::AlignHCenter);

    auto *column = new QVBoxLayout(m_panel);
    // One pixel on each side keeps the title and the lines from painting over the panel's border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    m_title = new TitleStrip;
    auto *titleLayout = new QHBoxLayout(m_title);
    titleLayout->setContentsMargins(kTitleInset, kTitleInset, kTitleInset, kTitleInset);
    m_titleLabel = new QLabel(Message::text(QStringLiteral("access_manager_name")));
    titleLayout->addWidget(m_titleLabel);
    column->addWidget(m_title);

    auto *rescanRow = new QWidget;
    auto *rescanLayout = new QHBoxLayout(rescanRow);
    rescanLayout->setContentsMargins(0, 0, 0, 0);
    rescanLayout->setSpacing(int(kRescanGap));
    TurningImageArgs iconArgs;
    iconArgs.path = kRescanImage;
    iconArgs.size = kRescanIconSize;
    iconArgs.tint = [] {
        return std::optional<QColor>(StatusBarColors::signalFill());
    };
    m_rescanIcon = new TurningImageWidget(iconArgs);
    m_rescanLabel = new QLabel(Message::text(QStringLiteral("rescan_access_points")));
    rescanLayout->addWidget(m_rescanIcon);
    rescanLayout->addWidget(m_rescanLabel, 1);
    HoverColorWidgetArgs rescanArgs;
    rescanArgs.child = rescanRow;
    rescanArgs.bottomLine = true;
    rescanArgs.padding = EdgeInsets::all(kTitleInset);
    rescanArgs.onTap = [this] {
        rescan();
    };
    m_rescanLine = new HoverColorWidget(rescanArgs);
    m_rescanLine->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_rescanLine);

    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    column->addLayout(m_rowsColumn);

    if (m_prober) {
        // The signal reports changes alone, so a list opened while a reload is already running
        // must read the state once to start its icon turning.
        m_rescanIcon->setTurning(m_prober->isReloading());
        connect(m_prober.get(), &AccessServerViewModel::isReloadingChanged, this,
                [this](bool reloading) { m_rescanIcon->setTurning(reloading); });
        // A reload started from another list also ends in new rows.
        m_prober->addReloadListener(listenerKey(), [self = QPointer<AccessServerListWidget>(this)] {
            // The prober can outlive this list, so the callback checks the widget before it
            // touches any row.
            if (self) {
                self->rebuildRows();
            }
        });
    }
    // Labels and the Rescan line are restyled in place, while the rows are made anew because their
    // highlight and hover colours are copied in when they are built.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        restyle();
        rebuildRows();
    });
    // The two fixed labels hold translated text and are set again here; the rows get theirs by
    // being rebuilt.
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        m_titleLabel->setText(Message::text(QStringLiteral("access_manager_name")));
        m_rescanLabel->setText(Message::text(QStringLiteral("rescan_access_points")));
        rebuildRows();
    });
    restyle();
    rebuildRows();
}

AccessServerListWidget::~AccessServerListWidget()
{
    // The reload listener is a plain callback, not a Qt connection, so it does not go away with
    // the widget and has to be taken off by hand.
    if (m_prober) {
        m_prober->removeReloadListener(listenerKey());
    }
}

QString AccessServerListWidget::listenerKey() const
{
    // The address differs between lists that exist at the same time, so several can listen to one
    // prober and each removes just its own entry.
    return QStringLiteral("accessServerList") + QString::number(quintptr(this));
}

bool AccessServerListWidget::rescan(const std::shared_ptr<AccessServerViewModel> &prober, QObject *guard,
                                    std::function<void()> done, const std::function<bool()> &allowed)
{
    // One reload at a time for the shared prober: a second tap, even from another list, returns
    // false and its `done` never runs.
    if (!prober || prober->isReloading()) {
        return false;
    }
    if (allowed && !allowed()) {
        return false;
    }
    // The mark goes up before the request, so that the check above already refuses a tap made
    // while the answer is awaited.
    prober->setIsReloading(true);
    const std::weak_ptr<AccessServerViewModel> weakProber = prober;
    // The callback holds the prober weakly and the guard through a QPointer, so a pending request
    // keeps neither alive. The mark is cleared even if the guard is gone, since other lists depend
    // on it; `done` runs last and sees the reload as finished.
    prober->reloadAccessServerInfo([weakProber, guard = QPointer<QObject>(guard), done = std::move(done)] {
        if (const auto held = weakProber.lock()) {
            held->setIsReloading(false);
        }
        if (guard && done) {
            done();
        }
    });
    return true;
}

void AccessServerListWidget::rescan()
{
    // A successful reload also notifies the listener added in the constructor, so rebuildRows can
    // run twice for one tap. The second run simply replaces the rows of the first.
    rescan(m_prober, this, [this] { rebuildRows(); });
}

void AccessServerListWidget::restyle()
{
    styleLabel(m_titleLabel, listTextStyle(false));
    styleLabel(m_rescanLabel, listTextStyle(false));
    m_rescanLine->setHoverColor(ZDColor::expandListHoverColor());
    update();
}

void AccessServerListWidget::rebuildRows()
{
    for (HoverColorWidget *line : std::as_const(m_rowLines)) {
        // Hiding takes the old line out of the layout at once, while deleteLater keeps the object
        // alive until control returns to the event loop. A rebuild can be set off from a line's
        // own tap handler, where deleting it directly would destroy the code being run.
        line->hide();
        line->deleteLater();
    }
    m_rowLines.clear();
    if (!m_prober) {
        return;
    }
    const ThemeData &theme = CurrentTheme::data();
    // A fully transparent onSecondaryContainer would make the host in use look like the other
    // rows, so alpha 0 falls back to onSecondary.
    const QColor selectedColor = theme.colorScheme.onSecondaryContainer.alpha() != 0
                                     ? theme.colorScheme.onSecondaryContainer
                                     : theme.colorScheme.onSecondary;
    for (const std::shared_ptr<AccessServerModel> &row : m_prober->accessServers()) {
        // Read once per rebuild: the highlight and the text role of a line show the host that was
        // in use when the line was made.
        const bool selected = m_prober->isSelected(*row);
        AccessServerRowStyle style;
        style.bars = SignalBarsShape::desktopList();
        style.gapAfterBars = 8;
        style.textStyle = [selected] {
            return listTextStyle(selected);
        };
        style.barColors = {[] { return CurrentTheme::data().disabledColor; },
                           [] {
                               return StatusBarColors::signalFill();
                           }};
        HoverColorWidgetArgs args;
        args.child = new AccessServerRowView(row, style);
        args.padding = EdgeInsets::all(kRowInset);
        args.normalColor = selected ? selectedColor : QColor(Qt::transparent);
        args.hoverColor = ZDColor::expandListHoverColor();
        // The handler refers to the row weakly; the row view inside the line is what holds it. The
        // latency is read at the moment of the tap, so the caller gets the latest value, or -1 for
        // a host not measured.
        args.onTap = [this, weakRow = std::weak_ptr<AccessServerModel>(row)] {
            const auto chosen = weakRow.lock();
            if (chosen && m_onChoose) {
                m_onChoose(chosen->ip(), chosen->ms());
            }
        };
        auto *line = new HoverColorWidget(args);
        line->setObjectName(QStringLiteral("accessServerRow"));
        line->setCursor(Qt::PointingHandCursor);
        m_rowsColumn->addWidget(line);
        m_rowLines.append(line);
    }
    // The number of rows may have changed, so the widget takes its new preferred size here.
    adjustSize();
}

void AccessServerListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rounded shape is filled whole, and the panel on top leaves just the outer margin visible
    // as a frame.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), kFrameRadius, kFrameRadius);
    painter.fillPath(frame, WindowChromeColors::frameBorder());
}
