/*
 * Shows the stored client certificate of the signed-in login and runs its removal and its transfer
 * to the trading server. The constructor draws an empty panel and starts a lookup in the store;
 * build() then redraws the whole content from m_certificate whenever that changes. The buttons
 * lead through a dialog to a coroutine, removeCertificate() or sendTransfer(). Each coroutine may
 * outlive the panel, so it copies what it needs before its first co_await and tests a QPointer
 * before it touches a member again.
 */
#include "business/settings/ui/settings_security_widget.h"

#include "bridge/pfx/pfx_file_view_model.h"
#include "bridge/pfx/pfx_model_dao.h"
#include "bridge/pfx/pfx_transfer_box.h"
#include "business/common/sign_widgets/certificate_check_dialog.h"
#include "business/settings/certificate_transfer_link.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "core/utils/string_utils.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 16;
constexpr int kButtonGap = 15;

QString host(const Session &session)
{
    // The host typed at sign-in, not the access server in use.
    return session.userInfo().wlHost;
}

// The account half of the key the certificate is stored under; host() is the other half. Sealing a
// transfer takes it too.
QString login(const Session &session)
{
    return session.userInfo().defaultAccount;
}

} // namespace

SettingsSecurityWidget::SettingsSecurityWidget(BusinessManager *business, LoadingOverlay &overlay,
                                               const Session &session, SpUtils &preferences,
                                               PFXFileViewModel &certificates, QWidget *parent)
    : QWidget(parent)
    , m_business(business)
    , m_overlay(overlay)
    , m_session(session)
    , m_preferences(preferences)
    , m_certificates(certificates)
{
    setObjectName(QStringLiteral("settingsSecurityWidget"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // Drawn once without a certificate, so the heading stands while the lookup runs;
    // prepareDatasource() builds again when it ends. A lookup that throws leaves this first
    // content and m_loaded false.
    build();
    AppErrorHooks::runGuarded(prepareDatasource());
}

QString SettingsSecurityWidget::certificateLabel(const Session &session)
{
    // Host "demo" and login "1001" give "demo_1001".
    return host(session) + QLatin1Char('_') + login(session);
}

QCoro::Task<> SettingsSecurityWidget::prepareDatasource()
{
    const QPointer<SettingsSecurityWidget> self(this);
    QCoro::Task<std::optional<PFXModel>> lookup =
        m_certificates.dao().findOne(m_preferences, login(m_session), host(m_session));
    std::optional<PFXModel> found = co_await std::move(lookup);
    // The panel may have closed during the lookup; from here on every line touches members.
    if (!self) {
        co_return;
    }
    // The members and the row are brought up to date before loaded() goes out, so a listener finds
    // hasCertificate() and the buttons already settled.
    m_certificate = std::move(found);
    m_loaded = true;
    build();
    Q_EMIT loaded();
}

HoverColorWidget *SettingsSecurityWidget::itemWidget(const QString &text, const QColor &normal,
                                                     std::function<void()> onTap)
{
    HoverColorWidgetArgs args;
    args.normalColor = normal;
    args.hoverColor = CurrentTheme::data().hoverColor;
    args.padding = EdgeInsets::symmetric(16, 6);
    QLabel *label = SettingsPanelStyle::label(text, SettingsPanelStyle::titleSmall());
    label->setAlignment(Qt::AlignCenter);
    args.child = label;
    args.onTap = std::move(onTap);
    auto *button = new HoverColorWidget(args);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void SettingsSecurityWidget::build()
{
    // A rebuild can be reached from a handler of the old content, so that content is deleted
    // later, from the event loop. Until then it is hidden, which takes it out of the layout's
    // space beside the new one.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Reset first, so that without a certificate the accessors return null and not widgets waiting
    // for deletion.
    m_label = nullptr;
    m_transfer = nullptr;
    m_remove = nullptr;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 0, kSide, kSide);
    column->setSpacing(0);
    column->addWidget(
        SettingsPanelStyle::label(Message::text(QStringLiteral("certificate_list_title_new")).toUpper(),
                                  SettingsPanelStyle::heading()));
    // Without a certificate the panel is the heading alone, with neither label nor buttons.
    if (m_certificate) {
        column->addSpacing(kSide);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        m_label = SettingsPanelStyle::label(certificateLabel(m_session), SettingsPanelStyle::titleSmall());
        m_label->setObjectName(QStringLiteral("securityCertificateLabel"));
        row->addWidget(m_label, 1);
        const QPointer<SettingsSecurityWidget> self(this);
        m_transfer = itemWidget(Message::text(QStringLiteral("certificate_transfer")),
                                CurrentTheme::data().cardColor, [self] {
                                    if (self) {
                                        self->transfer();
                                    }
                                });
        m_transfer->setObjectName(QStringLiteral("securityTransfer"));
        m_remove = itemWidget(Message::text(QStringLiteral("certificate_remove")),
                              CurrentTheme::data().cardColor, [self] {
                                  if (self) {
                                      self->remove();
                                  }
                              });
        m_remove->setObjectName(QStringLiteral("securityRemove"));
        row->addWidget(m_transfer);
        row->addSpacing(kButtonGap);
        row->addWidget(m_remove);
        column->addLayout(row);
    }
    column->addStretch(1);
    EdgeInsets margin;
    margin.top = kSide;
    m_content = new SettingCommonLayoutBuilder(Qt::Vertical, content, margin, true);
    layout()->addWidget(m_content);
}

// ---- remove ----------------------------------------------------------------------------

void SettingsSecurityWidget::remove()
{
    if (!m_certificate) {
        return;
    }
    const QPointer<SettingsSecurityWidget> self(this);
    MovableAlertArgs args;
    args.flagImageName = DesktopImages::alertWarningIcon();
    // Runs only on OK. The panel may be gone by then, hence the QPointer in place of a bare this.
    args.okCallBack = [self] {
        if (self) {
            AppErrorHooks::runGuarded(self->removeCertificate());
        }
    };
    DialogUtil::showMovableAlertInfoDialog(
        this, Message::text(QStringLiteral("certificate_remove_confirm_title")), args);
}

QCoro::Task<> SettingsSecurityWidget::removeCertificate()
{
    const QPointer<SettingsSecurityWidget> self(this);
    // The panel may close while the record is deleted; the manager and the
    // certificates of the run stay.
    BusinessManager *const business = m_business;
    PFXFileViewModel &certificates = m_certificates;
    // Copied before the wait: the session is only held by reference, and the record forgotten
    // below must be the one deleted here, even if the signed-in state changes meanwhile.
    const QString account = login(m_session);
    const QString at = host(m_session);
    QCoro::Task<> deleting = certificates.dao().deleteOne(m_preferences, account, at);
    // The stored record goes first. If the deletion throws, nothing below runs: the certificate
    // stays in this run, signing goes on and the row remains.
    co_await std::move(deleting);
    // The host comes first here, while the store's calls take the account first.
    certificates.clear(at, account);
    // Later requests go out unsigned.
    CertificateTransferLink::stopSigning(business);
    Log::d(QStringLiteral("remove pfx certificate"));
    // What concerns the whole run is done above this test, so closing the panel cannot leave a
    // removal half finished; only the redraw and the signal need the panel.
    if (!self) {
        co_return;
    }
    m_certificate.reset();
    build();
    Q_EMIT removed();
}

// ---- transfer --------------------------------------------------------------------------

void SettingsSecurityWidget::transfer()
{
    // m_dialog is a QPointer that turns null when the dialog is destroyed, so a second tap opens
    // no second dialog, and a later one can open again.
    if (!m_certificate || m_dialog) {
        return;
    }
    const QPointer<SettingsSecurityWidget> self(this);
    CertificateCheckDialogArgs args;
    args.confirmText = Message::text(QStringLiteral("certificate_transfer"));
    args.inputTitle = Message::text(QStringLiteral("certificate_transfer_password_tips"));
    args.hintText = Message::text(QStringLiteral("certificate_transfer_password_hint"));
    // Confirming must not close the dialog by itself: onConfirm dismisses it only once the
    // password is accepted.
    args.autoClose = false;
    args.barrierDismissible = false;
    args.onConfirm = [self](const QString &typed) {
        // Trimming serves this test alone. The password goes on as typed, since surrounding spaces
        // would belong to it.
        if (!self || typed.trimmed().isEmpty()) {
            return; // the dialog stays open with its text
        }
        // Whoever learns the server's copy can try passwords against it
        // offline: only a strong one is taken.
        if (!StringUtils::isValidPwd(typed)) {
            UIUtils::showPlatformToast(Message::text(QStringLiteral("sign_password_fmt_hints")));
            return;
        }
        if (self->m_dialog) {
            self->m_dialog->dismiss();
        }
        AppErrorHooks::runGuarded(self->sendTransfer(typed));
    };
    m_dialog = CertificateCheckDialog::open(this, std::move(args));
}

// The password is taken by value, so the coroutine's frame owns it after the dialog and its text
// are gone.
QCoro::Task<> SettingsSecurityWidget::sendTransfer(QString password)
{
    // One transfer at a time; the certificate may also have been removed while the dialog stood
    // open.
    if (!m_certificate || m_transferring) {
        co_return;
    }
    const QPointer<SettingsSecurityWidget> self(this);
    BusinessManager *const business = m_business;
    // Kept in the frame: the panel may be gone when the answer comes, and
    // the claim still ends with the transfer.
    m_transferring = true;
    LoadingOverlay::Hold busy = m_overlay.hold(this);
    QCoro::Task<std::optional<PfxTransferBox::Sealed>> sealing =
        PfxTransferBox::sealInBackground(m_certificate->pfxData, password, login(m_session));
    const std::optional<PfxTransferBox::Sealed> sealed = co_await std::move(sealing);
    // Three outcomes: true for taken, false for refused, empty when sealing failed or the link
    // returned no outcome. An empty one ends without a toast or transferred().
    std::optional<bool> taken;
    if (sealed) {
        QCoro::Task<std::optional<bool>> sending = CertificateTransferLink::transfer(
            business, QString::fromLatin1(sealed->box.toBase64()), sealed->verifier);
        taken = co_await std::move(sending);
    } else {
        Log::e(QStringLiteral("encrypt file error: the certificate could not be sealed"));
    }
    // Released before the toast and before any test of the panel, so the overlay is freed on each
    // path below.
    busy.release();
    if (!taken) {
        if (self) {
            m_transferring = false;
        }
        co_return;
    }
    UIUtils::showPlatformToast(Message::text(*taken ? QStringLiteral("certificate_transfer_success")
                                                    : QStringLiteral("certificate_transfer_failed")));
    if (self) {
        // Cleared before the signal, so a listener may start the next transfer at once.
        m_transferring = false;
        Q_EMIT transferred(*taken);
    }
}
