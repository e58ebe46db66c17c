#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QWidget;
class SpUtils;

// The certificate dialogs that the business message handler opens when the
// trading server asks for a signature after sign-in. The certificate widgets
// implement it and install it at start-up.
class PfxImportDialogInterface
{
public:
    virtual ~PfxImportDialogInterface() = default;

    // The movable question "certificate_verify_title" with the buttons
    // "certificate_verify_yes" and "no"; yes starts the choice of a
    // certificate file and its password for the account and white-label host.
    // done runs when the import has finished. The certificate is stored with
    // the key kept in `store`.
    virtual void showImportCertFromLocalDialog(QWidget *context, SpUtils &store, const QString &account,
                                               std::function<void()> done, const QString &host) = 0;

    // The installed dialogs, or nullptr.
    static PfxImportDialogInterface *current() { return slot().get(); }
    static void install(std::shared_ptr<PfxImportDialogInterface> dialogs) { slot() = std::move(dialogs); }

private:
    static std::shared_ptr<PfxImportDialogInterface> &slot()
    {
        static std::shared_ptr<PfxImportDialogInterface> dialogs;
        return dialogs;
    }
};
