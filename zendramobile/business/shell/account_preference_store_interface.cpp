/*
 * Casts a held manager to the preference interface; an empty pointer also gives nullptr.
 */
#include "business/shell/account_preference_store_interface.h"

#include "business/shell/global_data_manager_item.h"

AccountPreferenceStoreInterface *
AccountPreferenceStoreInterface::of(const std::shared_ptr<GlobalDataManagerItem> &item)
{
    return dynamic_cast<AccountPreferenceStoreInterface *>(item.get());
}
