#include "business/books/book_action_hooks.h"

#include "business/common/settings_data/settings_data_manager.h"
#include "ui_kit/widgets/dialog_util_desktop.h"

void BookActionHooks::confirm(QWidget *context, const QString &question, std::function<void()> onYes)
{
    if (!SettingsDataManager::instance().isOrderConfirm()) {
        if (onYes) {
            onYes();
        }
        return;
    }
    if (BookActionHooks *hooks = current()) {
        hooks->ask(context, question, std::move(onYes));
        return;
    }
    MovableAlertArgs args;
    args.okCallBack = std::move(onYes);
    DialogUtilDesktop::showMovableAlertInfoDialog(context, question, std::move(args));
}
