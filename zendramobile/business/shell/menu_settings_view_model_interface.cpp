/*
 * Cross-casts at run time between two unrelated bases, which needs the item's complete type here.
 */
#include "business/shell/menu_settings_view_model_interface.h"

#include "business/shell/global_data_manager_item.h"

MenuSettingsViewModelInterface *
MenuSettingsViewModelInterface::of(const std::shared_ptr<GlobalDataManagerItem> &item)
{
    return dynamic_cast<MenuSettingsViewModelInterface *>(item.get());
}
