#pragma once

#include "bridge/pfx/pfx_model.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "business/common/sign_widgets/certificate_check_dialog.h"
class BusinessManager;
class HoverColorWidget;
class LoadingOverlay;
class PFXFileViewModel;
class Session;
class SpUtils;
class QLabel;

// The Security panel of the settings window: the client certificate this
// installation keeps for the signed-in login (under the white-label host the
// trader typed), with Transfer and Remove.
//
// Transfer asks for a transfer password (a strong one, by the password rule)
// and leaves on the trading server a copy sealed under it that the server
// cannot open, with a verifier of the password (PfxTransferBox); another
// installation takes it back with the same password. Remove, once confirmed,
// deletes the stored certificate, forgets it for this run and makes the
// trading-server client send its requests unsigned. The business manager
// that holds that client is the session's (may be null) and outlives the panel.
class SettingsSecurityWidget : public QWidget
{
    Q_OBJECT
public:
    // A transfer's request runs under the overlay; the certificate is that of
    // the login and white-label host of the signed-in state `session`, read
    // from the store whose key `preferences` keeps, among the certificates of
    // the run `certificates` holds, which a removal forgets; all outlive the panel.
    SettingsSecurityWidget(BusinessManager *business, LoadingOverlay &overlay, const Session &session,
                           SpUtils &preferences, PFXFileViewModel &certificates, QWidget *parent = nullptr);

    // The label of the certificate row: white-label host "_" signed-in login of `session`.
    static QString certificateLabel(const Session &session);
    bool hasCertificate() const { return m_certificate.has_value(); }
    bool isLoaded() const { return m_loaded; }
    QLabel *rowLabel() const { return m_label; }
    HoverColorWidget *transferButton() const { return m_transfer; }
    HoverColorWidget *removeButton() const { return m_remove; }
    CertificateCheckDialog *transferDialog() const { return m_dialog; }

    // The actions of the buttons.
    void transfer();
    void remove();

Q_SIGNALS:
    // The lookup ended, a removal ended, or a transfer ended (with its outcome).
    void loaded();
    void removed();
    void transferred(bool success);

private:
    QCoro::Task<> prepareDatasource();
    QCoro::Task<> removeCertificate();
    QCoro::Task<> sendTransfer(QString password);
    void build();
    HoverColorWidget *itemWidget(const QString &text, const QColor &normal, std::function<void()> onTap);

    BusinessManager *m_business = nullptr;
    std::optional<PFXModel> m_certificate;
    LoadingOverlay &m_overlay;
    const Session &m_session;
    SpUtils &m_preferences;
    PFXFileViewModel &m_certificates;
    bool m_loaded = false;
    bool m_transferring = false;
    QPointer<CertificateCheckDialog> m_dialog;
    QWidget *m_content = nullptr;
    QLabel *m_label = nullptr;
    HoverColorWidget *m_transfer = nullptr;
    HoverColorWidget *m_remove = nullptr;
};
