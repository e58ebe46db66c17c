/*
 * Lays out the header of the sign-in page and runs the life of its language menu. A press on the
 * selector opens an overlay layer holding a backdrop and a LanguageSelectList; picking a language
 * or pressing beside the list leads to hideLanguageMenu, and a layer that closes in another way
 * reports through its closed signal. m_menuEntry and m_isMenuOpen describe the menu together, and
 * refresh draws the arrow from them. A theme change enters through restyle, which ends in refresh.
 */
#include "business/sign/ui/sign_header_widget.h"

#include "app/global/white_label_images.h"
#include "business/common/sign_widgets/sign_views.h"
#include "business/sign/ui/language_select_list.h"
#include "business/sign/ui/sign_setting_widget.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kBoxRadius = 5;

// The rounded box at the end of the header in the scaffold colour.
class HeaderBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
        painter.fillPath(box, CurrentTheme::data().scaffoldColor);
    }
};

// The layer of the open language menu: a transparent area that closes the
// menu when clicked, with the list placed on it.
class MenuBackdrop final : public QWidget
{
public:
    MenuBackdrop(std::function<void()> onOutside)
        : m_onOutside(std::move(onOutside))
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_onOutside) {
            // The local copy keeps the callable alive until it returns, even if the call leads to
            // the end of this widget and its member.
            const std::function<void()> onOutside = m_onOutside;
            onOutside();
        }
    }

private:
    std::function<void()> m_onOutside;
};

// The display name of the stored language; the interface's own language
// when the stored one is none of the nine.
QString currentLanguageName(const SpUtils &store)
{
    const int index = LanguageUtils::indexOfSelectLanguage(store);
    // The range is checked before fromIndex is called: with nine languages 0 to 8 pass, while 9 or
    // a negative index takes the fallback below.
    if (index >= 0 && index < MultiLanguage::count) {
        return MultiLanguage::fromIndex(index).displayName();
    }
    return Message::instance().language().displayName();
}

} // namespace

SignHeaderWidget::SignHeaderWidget(AppConfigs &configs, Session &session, SpUtils &store,
                                   std::function<void()> onLanguageChanged, bool showSetting, QWidget *parent)
    : QWidget(parent)
    , m_configs(configs)
    , m_session(session)
    , m_store(store)
    , m_onLanguageChanged(std::move(onLanguageChanged))
    , m_showSetting(showSetting)
{
    setObjectName(QStringLiteral("signHeaderWidget"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    CustomWlImageArgs logo;
    logo.width = WhiteLabelImages::indexLogoWidth(configs, kLogoBase);
    logo.height = WhiteLabelImages::indexLogoHeight(configs, kLogoBase);
    m_logo = new CustomWlImage(logo, this);
    // Both values were set just above, so they can be dereferenced; the cast drops fractions, so a
    // width of 120.7 becomes 120.
    m_logo->setFixedSize(int(*logo.width), int(*logo.height));
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_box = new HeaderBox(this);
    auto *boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    boxRow->setSpacing(0);
    m_selector = new HoverWidget(m_box);
    m_selector->setCursor(Qt::PointingHandCursor);
    auto *selectorRow = new QHBoxLayout(m_selector);
    selectorRow->setContentsMargins(0, 0, 0, 0);
    selectorRow->setSpacing(kSelectorGap);
    m_languageName = SignViews::plainLabel(QString(), TextStyle(), m_selector);
    // The name and the arrow let the mouse through, so hover and click belong to the selector as a
    // whole.
    m_languageName->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectorRow->addWidget(m_languageName);
    CustomWlImageArgs arrow;
    arrow.width = kArrowSize;
    arrow.height = kArrowSize;
    m_arrow = new CustomWlImage(arrow, m_selector);
    m_arrow->setFixedSize(kArrowSize, kArrowSize);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    selectorRow->addWidget(m_arrow);
    // The callbacks hold a QPointer instead of this, so one that runs after the header is gone
    // does nothing.
    const QPointer<SignHeaderWidget> guard(this);
    m_selector->setOnTap([guard] {
        if (guard) {
            guard->showLanguageMenu();
        }
    });
    boxRow->addWidget(m_selector);
    if (m_showSetting) {
        boxRow->addSpacing(kSettingGap);
        HoverImageWidgetArgs setting;
        setting.width = kSettingIconSize;
        setting.height = kSettingIconSize;
        setting.onTap = [guard] {
            if (guard) {
                guard->openSettings();
            }
        };
        m_settingIcon = new HoverImageWidget(setting, m_box);
        m_settingIcon->setCursor(Qt::PointingHandCursor);
        boxRow->addWidget(m_settingIcon);
    }
    row->addWidget(m_box, 0, Qt::AlignVCenter);

    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignHeaderWidget::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &SignHeaderWidget::refresh);
    restyle();
}

SignHeaderWidget::~SignHeaderWidget()
{
    // The open menu lives in a layer of its own, so it is closed here rather than left on screen
    // without its header.
    if (m_menuEntry) {
        m_menuEntry->close();
    }
}

QWidget *SignHeaderWidget::menuList() const
{
    return m_menuEntry ? m_menuEntry->findChild<LanguageSelectList *>() : nullptr;
}

QString SignHeaderWidget::arrowPath() const
{
    return DesktopImages::folder +
           (m_isMenuOpen ? QStringLiteral("choice_up.png") : QStringLiteral("choice_down.png"));
}

void SignHeaderWidget::showLanguageMenu()
{
    QWidget *host = OverlayLayer::hostFor(this);
    if (!m_menuEntry && host) {
        // Under the header, lifted by 5; a header that cannot be measured opens it at 115.
        int top = kMenuTopFallback;
        if (isVisible() && height() > 0) {
            // Both points are taken in window coordinates and then made relative to the host. A
            // header ending at 150 in a host that starts at 30 gives 150 - 5 - 30 = 115.
            top = mapTo(window(), QPoint(0, height())).y() - kMenuLift;
            top -= host->mapTo(window(), QPoint(0, 0)).y();
        }
        const QPointer<SignHeaderWidget> guard(this);
        auto *backdrop = new MenuBackdrop([guard] {
            if (guard) {
                guard->hideLanguageMenu();
            }
        });
        auto *list = new LanguageSelectList(
            m_configs, m_store,
            [guard] {
                if (!guard) {
                    return;
                }
                // The menu goes first, then the page hears of the new language.
                guard->hideLanguageMenu();
                if (guard->m_onLanguageChanged) {
                    // Runs a copy, because the page may replace this header while it reacts to the
                    // new language.
                    const std::function<void()> onLanguageChanged = guard->m_onLanguageChanged;
                    onLanguageChanged();
                }
            },
            backdrop);
        OverlayLayer *layer = OverlayLayer::open(this, backdrop);
        // Returns before the flag flips, so the arrow keeps pointing down when no layer could be
        // opened.
        if (!layer) {
            return;
        }
        const int endGap = m_showSetting ? kMenuEndWithSetting : kMenuEndWithoutSetting;
        const int width = layer->width();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The end gap is measured from the side where the text ends. In a layer 1000 wide with a
        // gap of 102 the list's right edge lies at 898; right to left, its left edge lies at 102.
        const int x = rtl ? endGap : width - endGap - LanguageSelectList::kWidth;
        list->move(x, top);
        list->show();
        m_menuEntry = layer;
        connect(layer, &OverlayLayer::closed, this, [guard, layer] {
            // Resets the state for a layer that closed without hideLanguageMenu; comparing the
            // pointers keeps a late signal from an old layer away from a newer menu.
            if (guard && guard->m_menuEntry == layer) {
                guard->m_menuEntry.clear();
                guard->m_isMenuOpen = false;
                guard->refresh();
            }
        });
    }
    m_isMenuOpen = !m_isMenuOpen;
    refresh();
}

void SignHeaderWidget::hideLanguageMenu()
{
    if (OverlayLayer *layer = m_menuEntry.data()) {
        // The pointer is cleared before close so that the closed handler finds no match. Otherwise
        // the handler would set the flag to false and the flip below would turn it back to true,
        // leaving the arrow up with no menu.
        m_menuEntry.clear();
        layer->close();
    }
    m_isMenuOpen = !m_isMenuOpen;
    refresh();
}

void SignHeaderWidget::openSettings()
{
    SignSettingWidget::show(this, m_session);
}

void SignHeaderWidget::refresh()
{
    m_languageName->setText(currentLanguageName(m_store));
    m_arrow->setPath(arrowPath());
    // The selector says what it chooses; the language shown is its value.
    m_selector->setAccessibleName(Message::text(QStringLiteral("settings_language")));
    m_selector->setAccessibleDescription(currentLanguageName(m_store));
    if (m_settingIcon) {
        m_settingIcon->setAccessibleName(Message::text(QStringLiteral("menu_settings")));
    }
}

void SignHeaderWidget::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    SignViews::applyStyle(m_languageName, SignViews::primaryRole(theme.textTheme.titleMedium));
    m_logo->setPath(WhiteLabelImages::homeNavLogo(m_configs));
    if (m_settingIcon) {
        m_settingIcon->setImagePath(DesktopImages::signInSettingIcon());
    }
    // The box reads its colour from the theme while painting, so a repaint is enough.
    m_box->update();
    refresh();
}
