/*
 * Puts a request through the confirmation question and the trading guards. With null hooks the
 * guards answer true, while a question that cannot be asked drops the request.
 */
#include "business/books/book_action_hooks.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "core/utils/log_utils.h"

void BookActionHooks::confirm(BookActionHooks *hooks, const SettingsDataManager &settings, QWidget *context,
                              const QString &question, std::function<void()> onYes)
{
    if (!settings.isOrderConfirm()) {
        // Calling an empty std::function would throw, so a missing onYes counts as nothing to do.
        if (onYes) {
            onYes();
        }
        return;
    }
    if (hooks) {
        hooks->ask(context, question, std::move(onYes));
        return;
    }
    // Nobody to answer: a request that needs a yes is not sent.
    Log::d(QStringLiteral("books: no one to ask, request not sent: ") + question);
}

bool BookActionHooks::tradeAllowed(BookActionHooks *hooks)
{
    return !hooks || hooks->mayTrade();
}

bool BookActionHooks::buttonPressTaken(BookActionHooks *hooks)
{
    return !hooks || hooks->takeButtonPress();
}
