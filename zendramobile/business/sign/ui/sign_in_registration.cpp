#include "business/sign/ui/sign_in_registration.h"

#include "app/global.h"
#include "bridge/mds/access_server_sign_in_link.h"
#include "bridge/mds/business_manager.h"
#include "bridge/pfx/pfx_model_adapter.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/common/settings_data/settings_pre_record.h"
#include "business/kyc/kyc_json_converters.h"
#include "business/sign/data/sign_json_converters.h"
#include "business/sign/sign_in_access_server_link.h"
#include "core/network/http_hooks.h"
#include "zendra_mds/business/korrin_client_api.h"

namespace {

bool g_installed = false;
bool g_adapterAdded = false;

std::optional<HttpHooks::LoginCredentials> tradingCredentials()
{
    const BusinessManager *manager = BusinessManager::existing();
    const KorrinClientAPI *api = manager ? manager->api() : nullptr;
    if (!api) {
        return std::nullopt;
    }
    const LoginInfo &info = api->loginInfo;
    return HttpHooks::LoginCredentials{info.account, info.password, info.passwordHash.value_or(QString())};
}

} // namespace

void SignInRegistration::install(SessionContext &)
{
    if (g_installed) {
        return;
    }
    g_installed = true;
    if (!g_adapterAdded) {
        // Registered with the record store right after start-up opens it.
        Global::addRecordAdapter(std::make_shared<PFXModelAdapter>());
        g_adapterAdded = true;
    }
    SignJsonConverters::registerAll();
    KycJsonConverters::registerAll();
    SettingsPreRecord::registerJsonConverters();
    HttpHooks &http = HttpHooks::instance();
    http.signInBO = &SignInHelper::renewToken;
    http.loginCredentials = &tradingCredentials;
    AccessServerSignInLink::install(std::make_shared<SignInAccessServerLink>());
}

void SignInRegistration::uninstall()
{
    HttpHooks &http = HttpHooks::instance();
    http.signInBO = nullptr;
    http.loginCredentials = nullptr;
    AccessServerSignInLink::install(nullptr);
    g_installed = false;
}

bool SignInRegistration::isInstalled()
{
    return g_installed;
}
