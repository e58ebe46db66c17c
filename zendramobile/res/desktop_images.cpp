/*
 * Builds the asset paths of the desktop icons from a stem, a theme word and an extension. An icon
 * getter hands its stem to themedPath() or hoverPath(), which ask CurrentTheme for the theme at
 * that moment. A returned path therefore stays on the theme it was made under, and a view has to
 * ask again after themeChanged(). Hover images are reached in two ways: through hoverPath(), or
 * through a stem that already contains the word. members() lists the getters themselves, so
 * callers can go through them by name.
 */
#include "res/desktop_images.h"

#include "res/current_theme.h"

namespace {

// Both extensions are built during static initialisation, so a getter must not run from another
// file's static initialiser, where they may still be empty.
const QString kPng = QStringLiteral(".png");
const QString kSvg = QStringLiteral(".svg");

QString themeWord()
{
    // The words must match the endings of the image file names; changing one here renames the
    // paths of both themedPath() and hoverPath().
    return CurrentTheme::isDark() ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace

QString DesktopImages::hoverMode()
{
    // The hover part comes before the theme word, so a plain image and its hover twin can share a
    // stem: home_nav_avatar_ leads to home_nav_avatar_dark.svg and home_nav_avatar_hover_dark.svg.
    return QStringLiteral("hover_") + themeWord();
}

QString DesktopImages::themedPath(const QString &stem, const QString &extension)
{
    // Plain joining with no separator added: the stem has to end in an underscore and the
    // extension has to start with a dot. In the dark theme alert_ask_icon_ and .png give
    // assets/images/desktop_images/alert_ask_icon_dark.png.
    return folder + stem + themeWord() + extension;
}

QString DesktopImages::hoverPath(const QString &stem, const QString &extension)
{
    // Joins like themedPath(), with hoverMode() in place of the bare theme word.
    return folder + stem + hoverMode() + extension;
}

QString DesktopImages::alertAskIcon()
{
    return themedPath(QStringLiteral("alert_ask_icon_"), kPng);
}

QString DesktopImages::alertWarningIcon()
{
    return themedPath(QStringLiteral("alert_warning_icon_"), kPng);
}

QString DesktopImages::bookMergeIcon()
{
    return themedPath(QStringLiteral("book_merge_icon_"), kPng);
}

QString DesktopImages::bookPanelDecoration()
{
    return themedPath(QStringLiteral("book_panel_decoration_"), kPng);
}

QString DesktopImages::chartPanelDecoration()
{
    return themedPath(QStringLiteral("chart_panel_decoration_"), kPng);
}

QString DesktopImages::commonCircularSelected()
{
    // The selected state is part of the stem; the view itself picks between this and
    // commonCircularUnselected().
    return themedPath(QStringLiteral("common_circular_selected_"), kPng);
}

QString DesktopImages::commonCircularUnselected()
{
    return themedPath(QStringLiteral("common_circular_unselected_"), kPng);
}

QString DesktopImages::commonClose()
{
    return themedPath(QStringLiteral("common_close_"), kPng);
}

QString DesktopImages::commonDelete()
{
    return themedPath(QStringLiteral("common_delete_"), kPng);
}

QString DesktopImages::commonDropdown()
{
    return themedPath(QStringLiteral("common_dropdown_"), kPng);
}

QString DesktopImages::commonDropdownDisable()
{
    // The disabled look is a file of its own, because the path rule varies only by theme and
    // hover.
    return themedPath(QStringLiteral("common_dropdown_disable_"), kPng);
}

QString DesktopImages::commonEdit()
{
    return themedPath(QStringLiteral("common_edit_"), kPng);
}

QString DesktopImages::commonExpandDown()
{
    return themedPath(QStringLiteral("common_expand_down_"), kPng);
}

QString DesktopImages::commonExpandUp()
{
    return themedPath(QStringLiteral("common_expand_up_"), kPng);
}

QString DesktopImages::commonItemCancel()
{
    return themedPath(QStringLiteral("common_item_cancel_"), kPng);
}

QString DesktopImages::commonPatchCancel()
{
    return themedPath(QStringLiteral("common_patch_cancel_"), kPng);
}

QString DesktopImages::commonRadioSelect()
{
    // The stem has no radio in it: the light theme gives common_selected_light.png, and
    // commonRadioUnSelect() pairs with it as common_unselected_light.png.
    return themedPath(QStringLiteral("common_selected_"), kPng);
}

QString DesktopImages::commonRadioUnSelect()
{
    return themedPath(QStringLiteral("common_unselected_"), kPng);
}

QString DesktopImages::commonSortAscend()
{
    return themedPath(QStringLiteral("common_sort_ascend_"), kPng);
}

QString DesktopImages::commonSortDescend()
{
    return themedPath(QStringLiteral("common_sort_descend_"), kPng);
}

QString DesktopImages::homeNavLogoAvatar()
{
    // A vector image, so .svg has to be passed; the default extension of themedPath() would name a
    // different file.
    return themedPath(QStringLiteral("home_nav_avatar_"), kSvg);
}

QString DesktopImages::homeNavLogoAvatarHover()
{
    // Shares its stem with homeNavLogoAvatar(); hoverPath() alone makes the difference, giving
    // home_nav_avatar_hover_light.svg in the light theme.
    return hoverPath(QStringLiteral("home_nav_avatar_"), kSvg);
}

QString DesktopImages::homeNavPlaceOrder()
{
    return themedPath(QStringLiteral("home_nav_place_order_"), kSvg);
}

QString DesktopImages::homeNavPlaceOrderHover()
{
    return hoverPath(QStringLiteral("home_nav_place_order_"), kSvg);
}

QString DesktopImages::marketAddIcon()
{
    return themedPath(QStringLiteral("market_add_icon_"), kPng);
}

QString DesktopImages::marketAddSymbolIcon()
{
    // The word order differs from the method's name: market_symbol_add_dark.png. symbolAdd() uses
    // the stem symbol_add_, which leads to another file.
    return themedPath(QStringLiteral("market_symbol_add_"), kPng);
}

QString DesktopImages::marketCollectionIcon()
{
    return themedPath(QStringLiteral("market_collection_icon_"), kPng);
}

QString DesktopImages::marketDetailIcon()
{
    return themedPath(QStringLiteral("market_detail_icon_"), kPng);
}

QString DesktopImages::marketEdit()
{
    return themedPath(QStringLiteral("market_edit_"), kPng);
}

QString DesktopImages::marketPlaceIcon()
{
    return themedPath(QStringLiteral("market_place_icon_"), kPng);
}

QString DesktopImages::marketPriceDown()
{
    // The stem starts with symbol, not market, like the symbol_price_none_ stem that other views
    // pass to themedPath().
    return themedPath(QStringLiteral("symbol_price_down_"), kPng);
}

QString DesktopImages::marketPriceUp()
{
    return themedPath(QStringLiteral("symbol_price_up_"), kPng);
}

QString DesktopImages::marketSearch()
{
    return themedPath(QStringLiteral("market_search_"), kPng);
}

QString DesktopImages::marketSetup()
{
    return themedPath(QStringLiteral("market_setup_"), kPng);
}

QString DesktopImages::numAddDisableImage()
{
    return themedPath(QStringLiteral("num_add_disable_"), kPng);
}

QString DesktopImages::numAddHoverImage()
{
    // Here the hover is written into the stem, and themedPath() turns it into
    // num_add_hover_dark.png, the same result as hoverPath() with num_add_. Moving to hoverPath()
    // without shortening the stem would give num_add_hover_hover_dark.png.
    return themedPath(QStringLiteral("num_add_hover_"), kPng);
}

QString DesktopImages::numAddImage()
{
    return themedPath(QStringLiteral("num_add_"), kPng);
}

QString DesktopImages::numSubtractDisableImage()
{
    return themedPath(QStringLiteral("num_subtract_disable_"), kPng);
}

QString DesktopImages::numSubtractHoverImage()
{
    // Works like numAddHoverImage(): hover sits in the stem and only the theme word is added.
    return themedPath(QStringLiteral("num_subtract_hover_"), kPng);
}

QString DesktopImages::numSubtractImage()
{
    return themedPath(QStringLiteral("num_subtract_"), kPng);
}

QString DesktopImages::pageIndicatorNext()
{
    return themedPath(QStringLiteral("page_indicator_next_"), kPng);
}

QString DesktopImages::pageIndicatorPrev()
{
    return themedPath(QStringLiteral("page_indicator_prev_"), kPng);
}

QString DesktopImages::placeOrderSetting()
{
    return themedPath(QStringLiteral("place_order_setting_"), kPng);
}

QString DesktopImages::poweredByLogo()
{
    // A vector file as well: powered_by_dark.svg or powered_by_light.svg.
    return themedPath(QStringLiteral("powered_by_"), kSvg);
}

QString DesktopImages::signInSettingIcon()
{
    return themedPath(QStringLiteral("sign_in_setting_"), kPng);
}

QString DesktopImages::signPwdHide()
{
    return themedPath(QStringLiteral("sign_pwd_hide_"), kPng);
}

QString DesktopImages::signPwdShow()
{
    return themedPath(QStringLiteral("sign_pwd_show_"), kPng);
}

QString DesktopImages::symbolAdd()
{
    return themedPath(QStringLiteral("symbol_add_"), kPng);
}

QString DesktopImages::symbolAddHover()
{
    // The stem stays that of symbolAdd() and hoverPath() adds the rest: symbol_add_hover_dark.png
    // in the dark theme.
    return hoverPath(QStringLiteral("symbol_add_"), kPng);
}

QString DesktopImages::symbolDelete()
{
    return themedPath(QStringLiteral("symbol_delete_"), kPng);
}

QString DesktopImages::symbolDeleteHover()
{
    return hoverPath(QStringLiteral("symbol_delete_"), kPng);
}

QString DesktopImages::windowsCloseIcon()
{
    return themedPath(QStringLiteral("windows_close_"), kPng);
}

QString DesktopImages::windowsFullScreenIcon()
{
    return themedPath(QStringLiteral("windows_full_screen_"), kPng);
}

QString DesktopImages::windowsMinimizeIcon()
{
    return themedPath(QStringLiteral("windows_minimize_"), kPng);
}

QString DesktopImages::windowsUnFullScreenIcon()
{
    // The un_ in the stem is all that separates this file from the one of windowsFullScreenIcon().
    return themedPath(QStringLiteral("windows_un_full_screen_"), kPng);
}

const QList<DesktopImages::Member> &DesktopImages::members()
{
    // Built on the first call and kept for the rest of the run. It holds function pointers, not
    // paths, so calling path() after a theme switch gives the new theme's file. Names are paired
    // with getters by hand: a new getter reaches users of this list only once it has a row here.
    // hoverMode() has no row although its signature would fit, since it returns a word and not a
    // path.
    static const QList<Member> list{
        {"alertAskIcon", &DesktopImages::alertAskIcon},
        {"alertWarningIcon", &DesktopImages::alertWarningIcon},
        {"bookMergeIcon", &DesktopImages::bookMergeIcon},
        {"bookPanelDecoration", &DesktopImages::bookPanelDecoration},
        {"chartPanelDecoration", &DesktopImages::chartPanelDecoration},
        {"commonCircularSelected", &DesktopImages::commonCircularSelected},
        {"commonCircularUnselected", &DesktopImages::commonCircularUnselected},
        {"commonClose", &DesktopImages::commonClose},
        {"commonDelete", &DesktopImages::commonDelete},
        {"commonDropdown", &DesktopImages::commonDropdown},
        {"commonDropdownDisable", &DesktopImages::commonDropdownDisable},
        {"commonEdit", &DesktopImages::commonEdit},
        {"commonExpandDown", &DesktopImages::commonExpandDown},
        {"commonExpandUp", &DesktopImages::commonExpandUp},
        {"commonItemCancel", &DesktopImages::commonItemCancel},
        {"commonPatchCancel", &DesktopImages::commonPatchCancel},
        {"commonRadioSelect", &DesktopImages::commonRadioSelect},
        {"commonRadioUnSelect", &DesktopImages::commonRadioUnSelect},
        {"commonSortAscend", &DesktopImages::commonSortAscend},
        {"commonSortDescend", &DesktopImages::commonSortDescend},
        {"homeNavLogoAvatar", &DesktopImages::homeNavLogoAvatar},
        {"homeNavLogoAvatarHover", &DesktopImages::homeNavLogoAvatarHover},
        {"homeNavPlaceOrder", &DesktopImages::homeNavPlaceOrder},
        {"homeNavPlaceOrderHover", &DesktopImages::homeNavPlaceOrderHover},
        {"marketAddIcon", &DesktopImages::marketAddIcon},
        {"marketAddSymbolIcon", &DesktopImages::marketAddSymbolIcon},
        {"marketCollectionIcon", &DesktopImages::marketCollectionIcon},
        {"marketDetailIcon", &DesktopImages::marketDetailIcon},
        {"marketEdit", &DesktopImages::marketEdit},
        {"marketPlaceIcon", &DesktopImages::marketPlaceIcon},
        {"marketPriceDown", &DesktopImages::marketPriceDown},
        {"marketPriceUp", &DesktopImages::marketPriceUp},
        {"marketSearch", &DesktopImages::marketSearch},
        {"marketSetup", &DesktopImages::marketSetup},
        {"numAddDisableImage", &DesktopImages::numAddDisableImage},
        {"numAddHoverImage", &DesktopImages::numAddHoverImage},
        {"numAddImage", &DesktopImages::numAddImage},
        {"numSubtractDisableImage", &DesktopImages::numSubtractDisableImage},
        {"numSubtractHoverImage", &DesktopImages::numSubtractHoverImage},
        {"numSubtractImage", &DesktopImages::numSubtractImage},
        {"pageIndicatorNext", &DesktopImages::pageIndicatorNext},
        {"pageIndicatorPrev", &DesktopImages::pageIndicatorPrev},
        {"placeOrderSetting", &DesktopImages::placeOrderSetting},
        {"poweredByLogo", &DesktopImages::poweredByLogo},
        {"signInSettingIcon", &DesktopImages::signInSettingIcon},
        {"signPwdHide", &DesktopImages::signPwdHide},
        {"signPwdShow", &DesktopImages::signPwdShow},
        {"symbolAdd", &DesktopImages::symbolAdd},
        {"symbolAddHover", &DesktopImages::symbolAddHover},
        {"symbolDelete", &DesktopImages::symbolDelete},
        {"symbolDeleteHover", &DesktopImages::symbolDeleteHover},
        {"windowsCloseIcon", &DesktopImages::windowsCloseIcon},
        {"windowsFullScreenIcon", &DesktopImages::windowsFullScreenIcon},
        {"windowsMinimizeIcon", &DesktopImages::windowsMinimizeIcon},
        {"windowsUnFullScreenIcon", &DesktopImages::windowsUnFullScreenIcon},
    };
    return list;
}
