// Renders the shared views, dialogs and window chrome onto PNG files, in the
// dark and the light theme and in English and Arabic, for looking at them:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/ui_kit/widgets/gallery/views_gallery [out-dir]
//
// Hover states are shown by telling the views that the pointer entered them.
// Preferences and caches go to a temporary folder.

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/themes_utils.h"
#include "support/gallery_main.h"
#include "ui_kit/chrome/common_top_bar.h"
#include "ui_kit/chrome/drag_to_move_area.h"
#include "ui_kit/chrome/window_toolbar.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"
#include "ui_kit/widgets/bottom_list_sheet.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/common_line.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/custom_bottom_dialog.h"
#include "ui_kit/widgets/custom_network_image.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_bubble_widget.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/operate_gesture_widget.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/shared_views.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// A page in the theme's scaffold colour.
class Page : public QWidget
{
protected:
    // The colour is read at paint time, so a page takes the theme that is current when it is
    // drawn.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::data().scaffoldColor);
    }
};

// Sends the event directly, so the widget has handled it when this returns and the real pointer
// stays where it is. No leave event follows, which keeps the widget in its hover state until the
// picture is taken. The widget should be laid out by then, since the global position is derived
// from its place.
void hover(QWidget *widget)
{
    const QPointF at(2, 2);
    QEnterEvent event(at, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// Font and colour are fixed when the label is made and don't follow a later theme change, so the
// sheets have to be built anew for each look. A theme without a small body style falls back to a
// default style, and a style without a colour to gray. The label has no parent; the layout or view
// that receives it takes it over.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    const TextStyle style = CurrentTheme::data().textTheme.bodySmall.value_or(TextStyle());
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colorOr(Qt::gray));
    label->setPalette(palette);
    return label;
}

// Runs the event loop for at least 5 × 20 = 100 ms, so that layouts, queued deletions and repaints
// started by the previous step are done before the next one.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

bool save(QWidget *widget, const QString &file)
{
    settle();
    // Draws the widget and its children into a pixmap instead of copying the screen. Other windows
    // can't cover the picture, but a view that isn't a child of this widget won't be in it.
    const QPixmap shot = widget->grab();
    if (shot.save(file)) {
        std::printf("saved %s\n", qPrintable(file));
        return true;
    }
    // A failed write is told on stderr and by the result, and the program goes on to the next
    // picture.
    std::fprintf(stderr, "could not save %s\n", qPrintable(file));
    return false;
}

// The caption of a window: logo, a title, the window buttons; the pointer on close.
QWidget *windowCaption(WindowManager &windows, const AppConfigs &configs)
{
    auto *bar = new QWidget;
    bar->setFixedHeight(40);
    // A plain QWidget doesn't paint its background by itself; without this the palette colour set
    // below wouldn't show.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, CurrentTheme::data().colorScheme.tertiaryContainer);
    bar->setPalette(palette);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(CommonTopBar::wlIconWidget(configs));
    // The stretch of 1 gives the text the spare width, which pushes the window buttons to the far
    // end of the row.
    row->addWidget(caption(QStringLiteral("Drag area: move, double click to maximise")), 1);
    WindowToolbar *toolbar = CommonTopBar::windowToolbar(windows);
    row->addWidget(toolbar);
    // The area is built around the bar and returned in its place. controlsSheet looks up the
    // toolbar among the children of the returned widget, so the bar has to stay inside it.
    auto *area = new DragToMoveArea(bar);
    return area;
}

// Lays the controls out in a grid: column 0 alternates captions and rows of samples, column 1
// holds the search list and the frames. Hover states are set at the very end, after the page is
// shown. The page has no parent, so the caller owns it.
QWidget *controlsSheet(WindowManager &windows, const AppConfigs &configs)
{
    auto *page = new Page;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(14);
    QWidget *captionBar = windowCaption(windows, configs);
    column->addWidget(captionBar);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(20, 30, 20, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(14);
    column->addLayout(grid);

    // Buttons.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *normal = new CommonHoverButton({Message::text(QStringLiteral("ok")), 104, 36});
    auto *hovered = new CommonHoverButton({Message::text(QStringLiteral("yes")), 104, 36});
    CommonHoverButtonArgs disabledArgs{Message::text(QStringLiteral("no")), 104, 36};
    // Set before the button is constructed, because the button receives its arguments there.
    disabledArgs.enabled = false;
    auto *disabled = new CommonHoverButton(disabledArgs);
    buttons->addWidget(normal);
    buttons->addWidget(hovered);
    buttons->addWidget(disabled);
    buttons->addStretch(1);
    grid->addWidget(caption(QStringLiteral("CommonHoverButton: normal, hovered, disabled")), 0, 0);
    // The row was filled while it belonged to no widget, so its buttons had no parent. Adding it
    // to the grid makes them children of the page, which then shows and deletes them; the other
    // rows work the same way.
    grid->addLayout(buttons, 1, 0);

    // Colour boxes.
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    // Builds a new caption per call, since a widget can sit in one box at a time. The boxes share
    // the size 120 × 32 and differ in text, bottom line and border.
    const auto box = [](const QString &text, bool line, std::optional<HoverBorder> border) {
        HoverColorWidgetArgs args;
        args.normalColor = CurrentTheme::data().cardSurfaceColor;
        args.hoverColor = CurrentTheme::data().hoverColor;
        args.child = caption(text);
        args.alignment = Qt::AlignCenter;
        args.bottomLine = line;
        args.border = border;
        args.width = 120;
        args.height = 32;
        return new HoverColorWidget(args);
    };
    HoverColorWidget *lined = box(QStringLiteral("bottom line"), true, std::nullopt);
    // Asks for a bottom line as well as a border, so the picture shows what comes out when both
    // are set.
    HoverColorWidget *bordered =
        box(QStringLiteral("border"), true, HoverBorder{CurrentTheme::data().colorScheme.primary, 1});
    HoverColorWidget *hoveredBox = box(QStringLiteral("hovered"), false, std::nullopt);
    boxes->addWidget(lined);
    boxes->addWidget(bordered);
    boxes->addWidget(hoveredBox);
    boxes->addStretch(1);
    grid->addWidget(caption(QStringLiteral("HoverColorWidget")), 2, 0);
    grid->addLayout(boxes, 3, 0);

    // Images and icons.
    auto *images = new QHBoxLayout;
    images->setSpacing(16);
    auto *image = new HoverImageWidget({DesktopImages::marketSetup(), 24, 24});
    auto *imageHovered = new HoverImageWidget({DesktopImages::marketSetup(), 24, 24});
    // The last value mirrors the image, which is the third sample named in the caption.
    auto *mirrored = new HoverImageWidget({DesktopImages::commonDropdown(), 24, 24, true});
    auto *icon = new HoverIconWidget(
        {DesktopImages::symbolAdd(), DesktopImages::symbolAddHover(), QSizeF(20, 20), EdgeInsets::all(4)});
    auto *iconHovered = new HoverIconWidget(
        {DesktopImages::symbolAdd(), DesktopImages::symbolAddHover(), QSizeF(20, 20), EdgeInsets::all(4)});
    // The casts give the list one element type; pointers to different widget classes wouldn't make
    // a list the loop can run over.
    for (QWidget *widget : {static_cast<QWidget *>(image), static_cast<QWidget *>(imageHovered),
                            static_cast<QWidget *>(mirrored), static_cast<QWidget *>(icon),
                            static_cast<QWidget *>(iconHovered)}) {
        images->addWidget(widget);
    }
    images->addWidget(new CustomWlImage({DesktopImages::alertAskIcon(), 30, 30}));
    // Just the placeholder and the size are filled in, with no image to load, so the placeholder
    // is what the picture shows.
    CustomNetworkImageArgs network;
    network.placeholderPath = DesktopImages::poweredByLogo();
    network.width = 90;
    network.height = 30;
    images->addWidget(new CustomNetworkImage(network));
    images->addStretch(1);
    grid->addWidget(
        caption(QStringLiteral("HoverImage (plain, hovered, mirrored), HoverIcon (plain, hovered), "
                               "CustomWlImage, CustomNetworkImage placeholder")),
        4, 0);
    grid->addLayout(images, 5, 0);

    // Radio rows, line, handle, bubble.
    auto *small = new QHBoxLayout;
    small->setSpacing(20);
    small->addWidget(new CommonRadioWidget({Message::text(QStringLiteral("settings_theme")), true}));
    small->addWidget(new CommonRadioWidget({Message::text(QStringLiteral("settings_language")), false}));
    auto *bubble =
        new HoverBubbleWidget(caption(QStringLiteral("Hover me")), Message::text(QStringLiteral("cancel")));
    small->addWidget(bubble);
    small->addStretch(1);
    grid->addWidget(caption(QStringLiteral("CommonRadioWidget, HoverBubbleWidget (bubble shown)")), 6, 0);
    // Keeps row 7 at least 30 pixels high in this column, between the caption in row 6 and the
    // samples in row 8. In the second column the same row carries a caption.
    grid->addItem(new QSpacerItem(0, 30), 7, 0);
    grid->addLayout(small, 8, 0);
    auto *line = new CommonLine({EdgeInsets{0, 6, 0, 6}, 1});
    grid->addWidget(line, 9, 0);
    auto *handle = new OperateGestureWidget;
    handle->setFixedHeight(30);
    grid->addWidget(handle, 10, 0);

    // List search box, loading indicator, frames: the second column.
    auto *search =
        new ListSearchWidget({{QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"), QStringLiteral("USDJPY"),
                               QStringLiteral("XAUUSD"), QStringLiteral("USDEUR"), QStringLiteral("BTCUSD"),
                               QStringLiteral("US30"), QStringLiteral("NAS100"), QStringLiteral("UK100")},
                              QStringLiteral("GBPUSD")});
    grid->addWidget(caption(QStringLiteral("ListSearchWidget")), 0, 1);
    // Covers rows 1 to 6 of the second column, down to the caption in row 7. Aligned to the top,
    // the list keeps its own height instead of being stretched over the six rows.
    grid->addWidget(search, 1, 1, 6, 1, Qt::AlignTop);

    auto *frames = new QHBoxLayout;
    frames->setSpacing(16);
    frames->addWidget(
        new ClassicStyleShadowBorderWidget({caption(QStringLiteral("  framed panel")), 180, 90}));
    ClassicStyleShadowBorderArgs highlighted{caption(QStringLiteral("  highlighted")), 180, 90};
    highlighted.highlighted = true;
    frames->addWidget(new ClassicStyleShadowBorderWidget(highlighted));
    frames->addWidget(new LoadingIndicator);
    grid->addWidget(caption(QStringLiteral("ClassicStyleShadowBorderWidget, LoadingIndicator")), 7, 1);
    // Spans rows 8 to 10, beside the radio rows, the line and the handle of the first column.
    grid->addLayout(frames, 8, 1, 3, 1);
    // Takes the height left over, so that the controls stay together at the top of the page.
    column->addStretch(1);

    page->resize(1200, 760);
    // Shown and settled before the hover events, which need widgets that have their final place.
    page->show();
    settle();
    hover(hovered);
    // The disabled button gets the event as well, so the picture tells whether it reacts to the
    // pointer.
    hover(disabled);
    hover(hoveredBox);
    hover(imageHovered);
    hover(iconHovered);
    hover(bubble);
    // The lookup goes through nested children too. Its result is used unchecked, so a caption bar
    // built without a WindowToolbar inside would crash here.
    hover(captionBar->findChild<WindowToolbar *>()->closeButton());
    return page;
}

// A window with a page that holds the navigator, as the frame builds it.
PageNavigator *frame()
{
    auto *navigator = new PageNavigator;
    auto *page = new Page;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(30, 30, 30, 30);
    column->addWidget(caption(QStringLiteral("The page beneath the overlay")), 0, Qt::AlignTop);
    navigator->push(page);
    navigator->resize(1200, 760);
    // Registers the navigator for the whole program by plain pointer. The caller owns the
    // navigator and has to clear this registration before destroying it, as renderAll does in its
    // last line.
    PageNavigator::setAppNavigator(navigator);
    navigator->show();
    settle();
    return navigator;
}

// Renders one look, a theme combined with a language. Theme and language are switched first,
// because captions take their colours and texts when they are built. After that each overlay is
// shown, saved, closed and settled before the next one, so that no picture holds remains of the
// one before.
void renderAll(AppConfigs &configs, const QString &folder, bool dark, bool arabic, LoadingOverlay &overlay)
{
    configs.isDark = dark;
    CurrentTheme::instance().show(dark);
    ThemesUtils::configLoadingByTheme(configs);
    const MultiLanguage language = arabic ? MultiLanguage::arAE : MultiLanguage::enUS;
    Message::instance().setLocale(language.languageCode(), language.countryCode());
    Message::instance().useLanguage(language, configs.language, configs.directionMode);
    // The suffix keeps the looks apart: dark and Arabic give "_dark_ar.png", so the first picture
    // is "controls_dark_ar.png".
    const QString suffix = QStringLiteral("_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                           QStringLiteral("_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en")) +
                           QStringLiteral(".png");

    // Declared before the sheet, so it is destroyed after it: the toolbar on the sheet was made
    // from this manager.
    WindowManager windows;
    std::unique_ptr<QWidget> controls(controlsSheet(windows, configs));
    save(controls.get(), folder + QStringLiteral("/controls") + suffix);
    // The sheet is removed before the navigator window is shown, so the two are never open
    // together.
    controls.reset();

    std::unique_ptr<PageNavigator> navigator(frame());
    DialogUtil::showMovableAlertInfoDialog(navigator.get(),
                                           Message::text(QStringLiteral("user_disabled_trading")));
    save(navigator.get(), folder + QStringLiteral("/alert") + suffix);
    // Closes the alert just pictured. Left open, it would still lie on the page in the next shot.
    DialogUtil::lastShownAlert()->cancel();
    settle();

    // The same dialog with onlySingle set, saved under another name so the two forms can be
    // compared.
    DialogUtil::showMovableAlertInfoDialog(navigator.get(),
                                           Message::text(QStringLiteral("user_exceeding_permission_level")),
                                           {.onlySingle = true});
    save(navigator.get(), folder + QStringLiteral("/alert_single") + suffix);
    DialogUtil::lastShownAlert()->cancel();
    settle();

    auto task = CustomBottomDialog::showCustomBottomListDialog(
        navigator.get(),
        {QStringLiteral("Query orders"), QStringLiteral("Query tickets"), QStringLiteral("Reconnect")});
    // Guards against no sheet having been shown; in that case this picture is skipped and the rest
    // go on.
    if (BottomListSheet *sheet = CustomBottomDialog::lastShownSheet()) {
        // Jumps to the end of the slide, as the picture could otherwise catch the sheet half way
        // up.
        sheet->finishSlide();
        save(navigator.get(), folder + QStringLiteral("/bottom_list") + suffix);
        sheet->cancel();
    }
    settle();

    overlay.show();
    // Brings the fade to its end before the picture is taken, and again after dismiss(), so that
    // no half-faded overlay gets into the floating panel's picture.
    overlay.finishAnimation();
    save(navigator.get(), folder + QStringLiteral("/loading") + suffix);
    overlay.dismiss();
    overlay.finishAnimation();
    settle();

    // A floating panel in its frame, as the about view and the settings window show it.
    PositionChangeableArgs panel;
    panel.width = 420;
    panel.height = 260;
    panel.initialStart = 80;
    panel.initialTop = 120;
    // The child has the panel's own size, 420 × 260, so its frame runs along the panel's edge.
    panel.child = new ClassicStyleShadowBorderWidget(
        {caption(QStringLiteral("  A floating panel, 80 from the start edge")), 420, 260});
    auto *layer = new PositionChangeableByDraggingWidget(panel, navigator.get());
    // No layout places this layer, so it is stretched over the navigator by hand. It also needs
    // its own show(), because a child added to a window that is already visible starts hidden.
    layer->setGeometry(navigator->rect());
    layer->show();
    save(navigator.get(), folder + QStringLiteral("/floating") + suffix);
    delete layer;
    // The navigator is destroyed when this function returns. Clearing the registration first keeps
    // the program from holding a pointer to a deleted widget when the next look starts.
    PageNavigator::setAppNavigator(nullptr);
}

} // namespace

// Gallery::run calls renderAll for the looks it is handed and gives the exit code. Wrapping the
// function in OverlayRender selects the kind of renderer that also receives the loading overlay.
int main(int argc, char *argv[])
{
    return Gallery::run(argc, argv, QStringLiteral("views_gallery"), Gallery::allLooks(),
                        Gallery::OverlayRender(renderAll));
}
