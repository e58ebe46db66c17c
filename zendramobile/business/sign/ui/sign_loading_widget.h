#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AboutViewModel;
class AppConfigs;
class AppTimer;
class AppUtils;
class CustomWlImage;
class QLabel;
class SignTextLink;

// The loading panel that stands in for the sign-in form while a sign-in
// runs: the broker's logo, a progress bar with "pf_loading" over it, the
// cancel link, and the version with the about record's notice line.
//
// A new progress value makes the bar jump to the value before it and climb
// by 0.01 every 20 ms to the new one; a lower value is drawn at the next tick.
class SignLoadingWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 464;
    static constexpr int kHeight = 312;
    static constexpr int kBarWidth = 320;
    static constexpr int kBarHeight = 40;
    static constexpr int kTickMs = 20;
    static constexpr double kStep = 0.01;

    // The version shown is that of the package information in `app`, the
    // logo the edition's of `configs`; both outlive the panel.
    SignLoadingWidget(std::shared_ptr<AboutViewModel> aboutViewModel, const AppUtils &app,
                      const AppConfigs &configs, double progress, std::function<void()> onCancel,
                      QWidget *parent = nullptr);
    ~SignLoadingWidget() override;

    // The page's progress (0 to 1).
    void setProgress(double progress);
    double targetProgress() const { return m_targetProgress; }
    double shownProgress() const { return m_shownProgress; }
    bool tickRunning() const;

    SignTextLink *cancelLink() const { return m_cancel; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *noticeLabel() const { return m_notice; }
    QLabel *loadingLabel() const { return m_loadingText; }
    // The filled part of the bar now (tests, screenshots).
    QRectF filledBarRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startTick();
    void tick();
    void retranslate();
    void restyle();
    void showNotice();

    std::shared_ptr<AboutViewModel> m_aboutViewModel;
    const AppUtils &m_app;
    const AppConfigs &m_configs;
    std::function<void()> m_onCancel;
    double m_targetProgress = 0;
    double m_shownProgress = 0;
    QPointer<AppTimer> m_tick;
    CustomWlImage *m_logo = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_loadingText = nullptr;
    SignTextLink *m_cancel = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_notice = nullptr;
};
