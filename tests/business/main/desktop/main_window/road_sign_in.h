#pragma once

// The sign-in of the main window's road tests against the simulated broker.

#include "business/main/desktop/main_index_page.h"
#include "business/sign/data/sign_in.h"
#include "business/sign/modules/sign_in_page_steps.h"
#include "business/sign/modules/sign_in_view_model.h"
#include "common/storage/session.h"
#include "common/utils/desktop/page_navigator.h"
#include "common/utils/desktop/route_utils.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace MainWindowTest {

// The password of the simulated broker's demo accounts.
inline const QString kSimPassword = QStringLiteral("SimDemo#1");

// The sign-in as the sign-in page runs it: its Sign In, and the hand-over to
// the main window in place of every page.
class RoadSignIn final : public SignInPageHost
{
public:
    explicit RoadSignIn(PageNavigator *navigator)
        : vm(std::make_shared<SignInViewModel>())
        , m_navigator(navigator)
    {
        steps = std::make_shared<SignInPageSteps>(vm.get(), this);
        vm->setSignInForm(form);
    }
    ~RoadSignIn() override { vm->clearAndClean(); }

    bool signIn(const QString &account, const QString &password, const QString &host)
    {
        form->account = account;
        form->password = password;
        form->host = host;
        Session::instance().userInfo().wlHost = host;
        vm->setLoadingVisible(true);
        if (!vm->checkLoginInput(host)) {
            return false;
        }
        vm->startLoginProcess();
        vm->signInKorrin(steps, false);
        return true;
    }

    void pushCodePage(std::function<void(bool)>) override { qWarning() << "unexpected second factor"; }
    void replaceWithMainPage() override
    {
        if (m_navigator) {
            RouteUtils::pushAndRemoveAllPages(m_navigator->currentPage(), new MainIndexPage);
        }
    }

    std::shared_ptr<SignIn> form = std::make_shared<SignIn>();
    std::shared_ptr<SignInViewModel> vm;
    std::shared_ptr<SignInPageSteps> steps;

private:
    QPointer<PageNavigator> m_navigator;
};

} // namespace MainWindowTest
