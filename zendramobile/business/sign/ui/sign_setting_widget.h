#pragma once

#include <QPointer>
#include <QWidget>

class ClassicStyleShadowBorderWidget;
class CommonRadioWidget;
class HoverColorWidget;
class HoverIconWidget;
class OverlayLayer;
class QLabel;
class Session;

// The sign-in settings dialog: a framed panel 710 x 520, centred over a
// transparent backdrop, with the one setting that can change before anyone
// has signed in, whether the program writes its log file. The switch in the
// dialog is pending until "apply"; apply does something only when the value
// differs from the stored one.
class SignSettingWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 710;
    static constexpr int kHeight = 520;
    static constexpr int kHeaderHeight = 50;
    static constexpr int kCategoryWidth = 152;
    static constexpr int kButtonWidth = 100;
    static constexpr int kButtonHeight = 36;

    // Opens the dialog over the window of the context; nullptr without one.
    // The log switch is that of the signed-in state `session`, which outlives
    // the dialog.
    static SignSettingWidget *show(QWidget *context, Session &session);
    // The dialog open now (tests).
    static SignSettingWidget *current();

    bool pendingSaveLog() const { return m_pendingSaveLog; }
    bool changed() const;
    bool isClosed() const { return m_closed; }

    // The actions of the controls.
    void toggle();
    void apply();
    void cancel();

    ClassicStyleShadowBorderWidget *panel() const { return m_panel; }
    CommonRadioWidget *radioRow() const { return m_radio; }
    HoverColorWidget *cancelButton() const { return m_cancel; }
    HoverColorWidget *applyButton() const { return m_apply; }
    HoverIconWidget *closeIcon() const { return m_closeIcon; }

private:
    explicit SignSettingWidget(Session &session);
    void build();
    void retranslate();
    void restyle();
    void showPending();
    void close();
    HoverColorWidget *itemWidget(QLabel *label, const std::function<void()> &onTap);

    Session &m_session;
    bool m_pendingSaveLog = false;
    bool m_closed = false;
    QPointer<OverlayLayer> m_layer;
    ClassicStyleShadowBorderWidget *m_panel = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_category = nullptr;
    HoverIconWidget *m_closeIcon = nullptr;
    CommonRadioWidget *m_radio = nullptr;
    QLabel *m_cancelLabel = nullptr;
    QLabel *m_applyLabel = nullptr;
    HoverColorWidget *m_cancel = nullptr;
    HoverColorWidget *m_apply = nullptr;
};
