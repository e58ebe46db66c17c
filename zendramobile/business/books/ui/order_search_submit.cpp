/*
 * Passes a submit on unless the duplicate-click guard rejects it; an accepted one answers true
 * even without a callback.
 */
#include "business/books/ui/order_search_submit.h"

#include "ui_kit/widgets/system_utils.h"

bool OrderSearchSubmit::onSubmitted(const QString &text, const QString &selected)
{
    if (SystemUtils::isDuplicatedClick()) {
        return false;
    }
    if (m_callback) {
        m_callback(text, selected);
    }
    return true;
}
