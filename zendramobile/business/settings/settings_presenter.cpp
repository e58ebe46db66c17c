/*
 * Keeps one shared presenter for the whole program; installing another hands back the previous
 * one, so a caller can restore it.
 */
#include "business/settings/settings_presenter.h"

#include <utility>

namespace {

std::shared_ptr<SettingsPresenter> &slot()
{
    static std::shared_ptr<SettingsPresenter> presenter;
    return presenter;
}

} // namespace

SettingsPresenter *SettingsPresenter::current()
{
    // Null until one is installed.
    return slot().get();
}

std::shared_ptr<SettingsPresenter> SettingsPresenter::install(std::shared_ptr<SettingsPresenter> presenter)
{
    return std::exchange(slot(), std::move(presenter));
}
