#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ClassicStyleShadowBorderWidget;
class CommissionRateTabWidget;
class CommissionRatesLoader;
class HttpUtils;
class OverlayLayer;
class PositionChangeableByDraggingWidget;
class QPushButton;
class QToolButton;
class Session;
class SignInHelper;

// The floating "Commission Rates" panel: a side menu with the FX tab and the
// stock, CFD and crypto tab, each showing its account-wide rate and its
// per-symbol rates, loaded from the back office when the panel opens. A
// spinner turns until both answers are in. A press beside the panel makes
// its frame flash; the panel can be dragged.
class SettingPanelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 710;
    static constexpr int kHeight = 520;
    static constexpr int kTop = 56;
    static constexpr int kFlashMs = 50;

    // footBar: shown under the content (taken over); the rates of the login
    // of the signed-in state `session` are read through `http` once the
    // back-office login of `backOffice` (may be null) allows; all outlive
    // the panel.
    SettingPanelView(QWidget *footBar, HttpUtils &http, SignInHelper *backOffice, const Session &session,
                     QWidget *parent = nullptr);
    ~SettingPanelView() override;

    // The Account tab's dialog: the panel over a transparent layer, with a
    // bottom bar whose CANCEL button closes it.
    static OverlayLayer *showCommissionDialog(QWidget *context, HttpUtils &http, SignInHelper *backOffice,
                                              const Session &session);

    CommissionRatesLoader *loader() const { return m_loader; }
    int selectedTab() const { return m_selected; }
    void switchIndex(int index);
    CommissionRateTabWidget *content() const { return m_content; }
    QWidget *spinner() const { return m_spinner; }
    ClassicStyleShadowBorderWidget *frame() const { return m_frame; }
    QList<QPushButton *> menuButtons() const { return m_menu; }
    void close();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *contentWidget(int index);
    void rebuildContent();
    void onTapOutside();

    CommissionRatesLoader *m_loader;
    QStringList m_titles;
    int m_selected = 0;
    bool m_flashing = false;
    PositionChangeableByDraggingWidget *m_floating = nullptr;
    ClassicStyleShadowBorderWidget *m_frame = nullptr;
    QWidget *m_contentSlot = nullptr;
    CommissionRateTabWidget *m_content = nullptr;
    QWidget *m_spinner = nullptr;
    QList<QPushButton *> m_menu;
};
