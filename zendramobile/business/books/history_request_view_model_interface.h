#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// How the asset view model makes the trade-history view model before the
// history page exists, so MT history replies are caught early. The history's
// registration sets the factory in the session context
// (SessionContext::makeHistoryRequestViewModel), which the account page's
// manager hands to its asset view model; the made view model is put in the
// session's page models (GlobalDataManager::pageModels) under
// historyRequestViewModelTag.
class HistoryRequestViewModelInterface
{
public:
    using Factory = std::function<std::shared_ptr<QObject>()>;

    static inline const QString historyRequestViewModelTag = QStringLiteral("_HistoryRequestViewModel");
};
