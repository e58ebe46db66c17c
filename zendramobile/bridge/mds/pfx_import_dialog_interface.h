#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class SpUtils;

// The certificate dialogs that the business message handler opens when the
// trading server asks for a signature after sign-in. The certificate widgets
// implement it; start-up makes them and hands them to the handler.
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
};
