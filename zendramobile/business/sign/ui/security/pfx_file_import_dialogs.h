#pragma once

#include "bridge/mds/pfx_import_dialog_interface.h"
#include "business/sign/certificate_import_link.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class BusinessManager;
class CertificateCheckDialog;
class EventBus;
class LoadingOverlay;
class PFXFileViewModel;
class QWidget;
class SpUtils;

// The import flows of client certificates, from a local PFX file or from the
// copy the trading server keeps, and the handling of the certificate events
// that the trading-server bridge fires during sign-in. All static and
// keeping nothing of its own (the certificate events' listener is held by
// the bus it is handed), UI thread only; an instance, over the run's
// certificate memory, is what start-up hands the business message handler
// (certificate demanded after sign-in). A local file is picked through the
// chooser each caller hands in: none is the system file dialog, tests hand
// one that answers a path.
//
// A certificate is read once, checked and stored from memory: the bytes
// whose password was checked are the bytes stored, and a server copy never
// touches the disk before it is stored encrypted. It is stored with the key
// kept in the preferences store each flow is handed; a store gone before the
// flow ends leaves the certificate unstored. It is held for the run in the
// certificate memory each flow is handed (the session context's), which
// outlives the flows.
class PFXFileImportDialogs : public PfxImportDialogInterface
{
public:
    // (certificate held, go on with the sign-in)
    using CertificateResult = std::function<void(bool imported, bool continueSignIn)>;
    // Called with true once a certificate is stored; a cancelled or failed
    // import calls nothing.
    using Imported = std::function<void(bool)>;
    // Picks one local file; an empty text when the trader cancelled.
    using FileChooser = std::function<QString(QWidget *context)>;
    // Sends the trading server's certificate import with the transfer
    // password's digest.
    using ServerImport = std::function<QCoro::Task<BizApiRet3>(QString transferPasswordDigest)>;

    static inline const QString kListenerKey = QStringLiteral("PFXFileImportDialogs");

    // The certificates are held in `certificates`, which outlives the
    // dialogs; the file is picked through `chooseFile` (none: the system file
    // dialog).
    explicit PFXFileImportDialogs(PFXFileViewModel &certificates, FileChooser chooseFile = {})
        : m_certificates(certificates)
        , m_chooseFile(std::move(chooseFile))
    {}

    // The question after sign-in (for the business message handler, which
    // start-up hands an instance); done runs once a certificate is stored.
    void showImportCertFromLocalDialog(QWidget *context, SpUtils &store, const QString &account,
                                       std::function<void()> done, const QString &host) override;

    // Listens to the text events of the trading server's bus `events` while
    // the sign-in page exists (the bus holds the listener, under
    // kListenerKey: a later call replaces it); dispose() on the same bus
    // stops it. A local
    // import picks its file through `chooseFile`; an import of the server's
    // copy asks the client `business` holds and covers its request with the
    // overlay; all outlive the page.
    // The account and host asked for are the current sign-in's in `certificates`.
    static void onReady(QWidget *page, LoadingOverlay &overlay, BusinessManager &business, EventBus &events,
                        SpUtils &store, PFXFileViewModel &certificates, FileChooser chooseFile,
                        CertificateResult onCertificateResult);
    static void dispose(EventBus &events);
    // Whether the listener of onReady runs on `events`.
    static bool isListening(EventBus &events);

    // The question "certificate_verify_title"; yes runs selectFile with `chooseFile`.
    static void showImportCertFromLocalDialog(QWidget *context, SpUtils &store,
                                              PFXFileViewModel &certificates, const QString &account,
                                              Imported onImported, const QString &host,
                                              FileChooser chooseFile);
    // Local import: the file picked through `chooseFile` (none: the system
    // file dialog), then the password dialog.
    static void selectFile(QWidget *context, SpUtils &store, PFXFileViewModel &certificates,
                           const QString &account, Imported onImported, const QString &host,
                           const FileChooser &chooseFile);
    // Import of the server's copy under the transfer password, asked through
    // `serverImport` (none: the trading-server client `business` holds); the
    // overlay covers the request.
    static void showImportCertFromKorrinDialog(QWidget *context, LoadingOverlay &overlay,
                                               BusinessManager &business, SpUtils &store,
                                               PFXFileViewModel &certificates, const QString &account,
                                               Imported onImported, const QString &host,
                                               ServerImport serverImport = {});

private:
    PFXFileViewModel &m_certificates;
    FileChooser m_chooseFile;

    struct Certificate
    {
        QString fileName;
        QByteArray bytes;
    };
    static void showCertPwdInputDialog(QWidget *context, SpUtils &store, PFXFileViewModel &certificates,
                                       const Certificate &certificate, const QString &account,
                                       Imported onImported, const QString &host);
    static QCoro::Task<> checkAndStore(QPointer<CertificateCheckDialog> dialog, QPointer<SpUtils> store,
                                       PFXFileViewModel *certificates, Certificate certificate,
                                       QString password, QString account, Imported onImported, QString host);
    static QCoro::Task<> importFromServer(QPointer<QWidget> context, QPointer<LoadingOverlay> overlay,
                                          BusinessManager *business, QPointer<SpUtils> store,
                                          PFXFileViewModel *certificates,
                                          QPointer<CertificateCheckDialog> dialog, QString transferPassword,
                                          QString account, Imported onImported, QString host,
                                          ServerImport serverImport);
};
