#include "app/global/messages_controller.h"

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"

namespace {

std::function<void()> &mainLanguageChanged()
{
    static std::function<void()> listener;
    return listener;
}

} // namespace

void MessagesController::changeLanguage(AppConfigs &configs, SpUtils &preferences,
                                        const QString &languageCode, const QString &countryCode)
{
    Message &message = Message::instance();
    message.setLocale(languageCode, countryCode);
    preferences.setListString(PreferenceKeys::language, {languageCode, countryCode});
    message.useLanguage(MultiLanguage::formLocale(languageCode, countryCode), configs.language,
                        configs.directionMode);
}

void MessagesController::changeLanguageToUse(AppConfigs &configs, SpUtils &preferences, int index,
                                             bool updateChart)
{
    const QStringList pieces = MultiLanguage::fromIndex(index).shortName().split(QLatin1Char('_'));
    if (pieces.size() != 2) {
        return;
    }
    changeLanguage(configs, preferences, pieces.at(0), pieces.at(1));
    if (updateChart && mainLanguageChanged()) {
        mainLanguageChanged()();
    }
}

void MessagesController::setMainLanguageChangedListener(std::function<void()> listener)
{
    mainLanguageChanged() = std::move(listener);
}

void MessagesController::resetForTest()
{
    mainLanguageChanged() = nullptr;
}
