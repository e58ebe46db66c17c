#pragma once

#include <QList>
#include <QString>

// Asset paths of the theme-dependent icons of the desktop layout. A path is
// "assets/images/desktop_images/" + stem + theme word + extension, where the
// theme word is "dark" or "light" after the theme on show ("hover_dark" or
// "hover_light" for the hover members) and the extension ".png", or ".svg" for
// the vector members. Paths are computed at every call; nothing checks that
// the file exists (AssetImage resolves and draws them).
class DesktopImages
{
public:
    static inline const QString folder = QStringLiteral("assets/images/desktop_images/");

    // "hover_dark" or "hover_light".
    static QString hoverMode();
    // The path rule for stems of other views ("symbol_price_none_").
    static QString themedPath(const QString &stem, const QString &extension = QStringLiteral(".png"));
    static QString hoverPath(const QString &stem, const QString &extension = QStringLiteral(".png"));

    static QString alertAskIcon();
    static QString alertWarningIcon();
    static QString bookMergeIcon();
    static QString bookPanelDecoration();
    static QString chartPanelDecoration();
    static QString commonCircularSelected();
    static QString commonCircularUnselected();
    static QString commonClose();
    static QString commonDelete();
    static QString commonDropdown();
    static QString commonDropdownDisable();
    static QString commonEdit();
    static QString commonExpandDown();
    static QString commonExpandUp();
    static QString commonItemCancel();
    static QString commonPatchCancel();
    static QString commonRadioSelect();
    static QString commonRadioUnSelect();
    static QString commonSortAscend();
    static QString commonSortDescend();
    static QString homeNavLogoAvatar();
    static QString homeNavLogoAvatarHover();
    static QString homeNavPlaceOrder();
    static QString homeNavPlaceOrderHover();
    static QString marketAddIcon();
    static QString marketAddSymbolIcon();
    static QString marketCollectionIcon();
    static QString marketDetailIcon();
    static QString marketEdit();
    static QString marketPlaceIcon();
    static QString marketPriceDown();
    static QString marketPriceUp();
    static QString marketSearch();
    static QString marketSetup();
    static QString numAddDisableImage();
    static QString numAddHoverImage();
    static QString numAddImage();
    static QString numSubtractDisableImage();
    static QString numSubtractHoverImage();
    static QString numSubtractImage();
    static QString pageIndicatorNext();
    static QString pageIndicatorPrev();
    static QString placeOrderSetting();
    static QString poweredByLogo();
    static QString signInSettingIcon();
    static QString signPwdHide();
    static QString signPwdShow();
    static QString symbolAdd();
    static QString symbolAddHover();
    static QString symbolDelete();
    static QString symbolDeleteHover();
    static QString windowsCloseIcon();
    static QString windowsFullScreenIcon();
    static QString windowsMinimizeIcon();
    static QString windowsUnFullScreenIcon();

    // Every icon member by name, for checks and previews.
    struct Member
    {
        const char *name;
        QString (*path)();
    };
    static const QList<Member> &members();
};
