/*
 * Keeps one process-wide presenter in a function-local static; install swaps in another and
 * returns the previous one, and until then current gives null.
 */
#include "business/history/history_presenter.h"

#include <utility>

namespace {

std::shared_ptr<HistoryPresenter> &slot()
{
    static std::shared_ptr<HistoryPresenter> presenter;
    return presenter;
}

} // namespace

HistoryPresenter *HistoryPresenter::current()
{
    return slot().get();
}

std::shared_ptr<HistoryPresenter> HistoryPresenter::install(std::shared_ptr<HistoryPresenter> presenter)
{
    return std::exchange(slot(), std::move(presenter));
}
