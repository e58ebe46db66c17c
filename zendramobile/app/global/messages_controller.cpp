/*
 * Switches the language by setting the locale in Message, storing the pair and putting the
 * language to use, with the chart told last.
 */
#include "app/global/messages_controller.h"

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"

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
                                             const std::function<void()> &chartListener)
{
    // A short name such as "zh_CN" splits into the two codes changeLanguage takes; without exactly
    // two pieces nothing changes and the listener is not called.
    const QStringList pieces = MultiLanguage::fromIndex(index).shortName().split(QLatin1Char('_'));
    if (pieces.size() != 2) {
        return;
    }
    changeLanguage(configs, preferences, pieces.at(0), pieces.at(1));
    // Comes after the change, so that the listener finds the new language in force.
    if (chartListener) {
        chartListener();
    }
}
