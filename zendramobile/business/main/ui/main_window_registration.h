#pragma once

class BusinessManager;
class WindowManager;
struct SessionContext;

// What the main window and its trading-server bridge hook into the layers
// around them, before start-up runs (AppEntry::start): the receiver of the
// client's callbacks, the shell's and the access-server prober's links to the
// held client, the bridge members of the context's MainChartHooks, and the
// feed of the context's main chart model (its global data's) with the quotes
// of the context's hub and the symbol lists, chart history and server
// information of the context's trading-server bus.
class MainWindowRegistration
{
public:
    // Hooks in `context`; the latest install's context is the one the client's
    // handlers and the pages made from then on are handed. The feed lives in
    // the context (SessionContext::mainChartFeed) until uninstall or the
    // context's end; a second install in the same context keeps it, hears the
    // quotes again and subscribes it again when the bus has lost it (a test
    // emptied it). The main page's window buttons act on the main window
    // of `windows`. `business` holds the trading-server client the bridge and
    // the links reach; it outlives the install. It sets the context's
    // access-server client link, and hands the message handlers the
    // context's certificate dialogs and access-server sign-in steps, which
    // are set before it runs. Each install sets the window's trade notices
    // (over the context's loading overlay) on the context's order-request slot.
    static void install(SessionContext &context, WindowManager &windows, BusinessManager &business);
    // Tests only: removes the hooks (the context's and `business`'s message
    // handler too) and the context's feed again.
    static void uninstall(SessionContext &context, BusinessManager &business);
    // Whether `context` is installed (and so holds its feed).
    static bool isInstalled(const SessionContext &context);
};
