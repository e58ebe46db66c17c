#pragma once

#include "ui_kit/widgets/view_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AboutViewModel;
class AppConfigs;
class AppUtils;
class ClassicStyleShadowBorderWidget;
class HttpUtils;
class NetWorkUtils;
class OverlayLayer;
class PositionChangeableByDraggingWidget;
class QScrollArea;
class Session;
class SpUtils;

// The about view of the main window: a framed, draggable panel with the
// broker's logo, web site, the application version, company and contact
// lines and, when the white label says so, the "powered by" line, all from
// the back office's about record. It shows the record cached for the
// language at once and refreshes it while open. Only its "ok" button closes
// it; a click beside it flashes the frame. Each of the contact e-mail,
// phone, address and copyright lines that is empty takes 35 off the panel
// (568 high with all four, 428 with none).
class SettingsAboutWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPanelWidth = 432;
    static constexpr double kFullHeight = 568;
    static constexpr double kBottomBarHeight = 72;
    static constexpr double kOptionalLineHeight = 35;
    static constexpr double kTop = 56;
    static constexpr int kFlashMs = 50;

    // context: a view of the window the panel is centred on. The record is
    // asked for through `http`, and its request switches the HTTP layer's
    // toasts of `network` (none: left alone); the version shown is that of
    // the package information in `app`; the logos are those of the edition and
    // theme of `configs`; the record is that of the signed-in host of
    // `session`, kept per language in the preferences store `preferences`;
    // all six outlive the view.
    explicit SettingsAboutWidget(HttpUtils &http, NetWorkUtils *network, const AppUtils &app,
                                 const AppConfigs &configs, const Session &session, SpUtils &preferences,
                                 QWidget *context = nullptr, QWidget *parent = nullptr);
    ~SettingsAboutWidget() override;

    // Opens the view, made with `http`, `network`, `app`, `configs`,
    // `session` and `preferences`, as a modal overlay with a transparent
    // barrier on the context's window.
    static OverlayLayer *show(QWidget *context, HttpUtils &http, NetWorkUtils *network, const AppUtils &app,
                              const AppConfigs &configs, const Session &session, SpUtils &preferences);

    // 35 for each empty optional line: 0 to 140.
    int subtractedHeight() const;
    double panelHeight() const { return kFullHeight - subtractedHeight(); }
    double scrollHeight() const { return kFullHeight - kBottomBarHeight - subtractedHeight(); }
    bool showPoweredByWidget() const;
    bool isHighlighted() const { return m_highlighted; }

    AboutViewModel *viewModel() const { return m_viewModel.get(); }
    PositionChangeableByDraggingWidget *floatingPanel() const { return m_floating; }
    ClassicStyleShadowBorderWidget *frame() const { return m_frame; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *okButton() const { return m_okButton; }
    QWidget *poweredByLine() const { return m_poweredBy; }
    QWidget *activityIndicator() const { return m_activity; }

    // A press beside the panel: the frame flashes for 50 ms.
    void onTapOutside();
    // Closes the overlay that holds the view.
    void close();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *contentWidget();
    QWidget *poweredByWidget();
    QWidget *bottomBar();

    QPointer<QWidget> m_context;
    const AppUtils &m_app;
    const AppConfigs &m_configs;
    std::shared_ptr<AboutViewModel> m_viewModel;
    bool m_highlighted = false;
    bool m_placed = false;
    PositionChangeableByDraggingWidget *m_floating = nullptr;
    ClassicStyleShadowBorderWidget *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_okButton = nullptr;
    QWidget *m_poweredBy = nullptr;
    QWidget *m_activity = nullptr;

private:
    ViewState m_viewState{this};
};
