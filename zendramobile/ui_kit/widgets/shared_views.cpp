/*
 * Fills the HTTP hooks and the language listener with calls on one loading overlay, and empties
 * them again on uninstall. The callbacks hold the overlay by reference.
 */
#include "ui_kit/widgets/shared_views.h"

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/network/http_hooks.h"
#include "ui_kit/widgets/loading_animation.h"
#include "ui_kit/widgets/loading_overlay.h"

namespace {

void languageUsed(LoadingOverlay &overlay, MultiLanguage language)
{
    // Other languages get an empty Animation, which replaces the one set for Arabic.
    overlay.setCustomAnimation(language == MultiLanguage::arAE ? &LoadingAnimation::build
                                                               : LoadingOverlay::Animation());
}

} // namespace

void SharedViews::install(LoadingOverlay &overlay, HttpHooks &http, const AppConfigs &configs)
{
    http.showLoading = [&overlay] {
        overlay.show();
    };
    http.dismissLoading = [&overlay] {
        overlay.dismiss();
    };
    Message::instance().setLanguageUsedListener(
        [&overlay](MultiLanguage language) { languageUsed(overlay, language); });
    // Applied once directly, so the starting language doesn't depend on the listener being called.
    languageUsed(overlay, configs.language);
}

void SharedViews::uninstall(HttpHooks &http)
{
    http.showLoading = nullptr;
    http.dismissLoading = nullptr;
    Message::instance().setLanguageUsedListener(nullptr);
}
