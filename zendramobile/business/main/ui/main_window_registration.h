#pragma once

class BusinessManager;
class WindowManager;
struct SessionContext;

// What the main window and its trading-server bridge hook into the layers
// around them, once, before start-up runs (AppEntry::start): the receiver of
// the client's callbacks, the shell's and the access-server prober's links to
// the held client, the bridge members of the context's MainChartHooks, and the feed of the
// main chart's model (found under Session's main tab tag) with the quotes,
// symbol lists, chart history and server information of the business event
// bus.
class MainWindowRegistration
{
public:
    // Hooks in once; a later install hands its own context to the pages and
    // hook tables made from then on, and subscribes the feed again when the
    // bus has lost it. The main page's window buttons act on the main window
    // of `windows`. `business` holds the trading-server client the bridge and
    // the links reach; it outlives the install. It sets the context's
    // access-server client link, and hands the message handlers the
    // context's certificate dialogs and access-server sign-in steps, which
    // are set before it runs. Each install sets the window's trade notices
    // (over the context's loading overlay) on the context's order-request slot.
    static void install(SessionContext &context, WindowManager &windows, BusinessManager &business);
    // Tests only: removes the hooks (the context's and `business`'s message
    // handler too) and the feed again.
    static void uninstall(SessionContext &context, BusinessManager &business);
    static bool isInstalled();
};
