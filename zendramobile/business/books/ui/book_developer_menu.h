#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppConfigs;
class BusinessManager;
struct DeveloperMenuHooks;
class Session;

// The hidden developer sheet of the book panel: five quick taps on the
// panel's decoration image open a list of support commands (stop the local
// chart server, reload the chart bars, drop, reopen or log in the trading
// connection again, send a heartbeat, look for an update, query the open
// orders or today's tickets again). Only builds with the developer menu
// option offer it; for every other build the image does nothing.
//
// Each tap counts one and sets the count back to 0 1,500 ms later (every tap
// its own reset); the sheet opens when the count reaches exactly 5.
class BookDeveloperMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTapsToOpen = 5;
    static constexpr int kResetMs = 1500;

    using SheetOpener = std::function<void(QWidget *context, const QStringList &commands,
                                           std::function<void(std::optional<QString>)>)>;

    // The hooks, the business manager (may be null), the configuration and
    // the signed-in state are the session's; they outlive the menu. The sheet
    // is shown by `openSheet` (none: the main window's bottom list dialog).
    BookDeveloperMenu(QWidget *context, const DeveloperMenuHooks &hooks, BusinessManager *business,
                      const AppConfigs &configs, const Session &session, SheetOpener openSheet = {});

    // The twelve commands in the order of the sheet (never translated).
    static QStringList commands();
    // Runs one command; a command whose target does not exist does nothing.
    // The connection's commands go to the client `business` holds; the
    // order query asks for what the server of `configs` keeps, both for the
    // account signed in to `session`.
    static void run(const QString &command, QWidget *context, const DeveloperMenuHooks &hooks,
                    BusinessManager *business, const AppConfigs &configs, const Session &session);
    // The Store link of the application's product page ("" without a product id).
    static QString storeLink();

    // One tap of the decoration image.
    void tap();
    int tapCount() const { return m_taps; }

    // Tests: who may open the sheet (none: the build option).
    static void setAccessForTest(std::optional<bool> allowed);

private:
    void openSheet();

    QPointer<QWidget> m_context;
    const DeveloperMenuHooks *m_hooks;
    BusinessManager *m_business;
    const AppConfigs &m_configs;
    const Session &m_session;
    SheetOpener m_openSheet;
    int m_taps = 0;
};
