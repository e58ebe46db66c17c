#pragma once

#include "business/common/base/base_stateful_page.h"
#include "business/sign/security_code_view_model.h"
#include "res/button_style.h"

#include <QString>

#include <functional>
#include <memory>

class CustomCodeInputWidget;
class LoadingOverlay;
class QLabel;
class Session;
class SignPrimaryButton;

// The second-factor code page the sign-in page pushes once the code was sent:
// a tip, the six-box code input and a continue button. It reports once,
// just before it closes: true after the back office confirmed the code,
// false when the trader went back.
//
class SecurityTFACodePage : public BaseStatefulPage
{
    Q_OBJECT
public:
    static constexpr int kCodeLength = 6;
    static constexpr int kSideInset = 20;

    // account and host: those the code was sent for (the sign-in form's).
    // While the overlay (which outlives the page) shows, continue does nothing.
    // The code is checked through http, which outlives the page.
    SecurityTFACodePage(LoadingOverlay &overlay, HttpUtils &http, const Session &session,
                        std::function<void(bool)> onResult, const QString &account = {},
                        const QString &host = {}, QWidget *parent = nullptr);
    ~SecurityTFACodePage() override;

    SecurityCodeViewModel *viewModel() const { return m_viewModel.get(); }
    CustomCodeInputWidget *codeInput() const { return m_codeInput; }
    SignPrimaryButton *continueButton() const { return m_continue; }
    QLabel *tipsLabel() const { return m_tips; }

    // The continue button's action.
    void onContinue();
    // The back action: reports false and closes the page.
    void goBack();

    std::optional<QString> getTitle() const override;
    QWidget *buildPageBodyContent() override;
    std::function<void()> getOnBackPressed() override;
    void beforeLayout() override;

private:
    void finish(bool confirmed);
    ButtonStyle buttonStyle() const;

    LoadingOverlay &m_overlay;
    std::function<void(bool)> m_onResult;
    bool m_reported = false;
    std::shared_ptr<SecurityCodeViewModel> m_viewModel;
    CustomCodeInputWidget *m_codeInput = nullptr;
    QLabel *m_tips = nullptr;
    SignPrimaryButton *m_continue = nullptr;
};
