#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// How the asset view model makes the trade-history view model before the
// history page exists, so MT history replies are caught early. The history
// page installs the factory at start-up; the made view model is put in the
// session's page models (GlobalDataManager::pageModels) under
// historyRequestViewModelTag.
class HistoryRequestViewModelInterface
{
public:
    using Factory = std::function<std::shared_ptr<QObject>()>;

    static inline const QString historyRequestViewModelTag = QStringLiteral("_HistoryRequestViewModel");

    // The installed factory (empty while none is installed).
    static const Factory &factory() { return slot(); }
    static void installFactory(Factory factory) { slot() = std::move(factory); }

private:
    static Factory &slot()
    {
        static Factory factory;
        return factory;
    }
};
