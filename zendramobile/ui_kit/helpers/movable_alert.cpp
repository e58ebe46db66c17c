/*
 * Shows an alert through one process-wide presenter function, or through a QMessageBox while none
 * is installed. The function is looked up at each show(), so an install takes effect from the next
 * alert. The message box opens without blocking, and the confirmation reaches the caller later
 * through okCallBack.
 */
#include "ui_kit/helpers/movable_alert.h"

#include "core/languages/message_utils.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

MovableAlertPresenter::Presenter &presenter()
{
    static MovableAlertPresenter::Presenter installed;
    return installed;
}

void showMessageBox(QWidget *context, const MovableAlert &alert)
{
    auto *box = new QMessageBox(context ? context->window() : nullptr);
    // The box frees itself when closed, so nobody has to own it, even without a parent window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(context ? Qt::WindowModal : Qt::ApplicationModal);
    box->setText(alert.message);
    QPushButton *ok = box->addButton(Message::text(QStringLiteral("ok")), QMessageBox::AcceptRole);
    if (alert.onlySingle && alert.singleTitleStyle) {
        ok->setFont(alert.singleTitleStyle->font(ok->font()));
    }
    if (!alert.onlySingle) {
        box->addButton(Message::text(QStringLiteral("cancel")), QMessageBox::RejectRole);
    }
    // The callback is captured by copy because the alert is only a reference and may be gone when
    // a button is clicked.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [box, ok, okCallBack = alert.okCallBack](auto *button) {
                         if (button == ok && okCallBack) {
                             okCallBack();
                         }
                         box->close();
                     });
    box->open();
}

} // namespace

void MovableAlertPresenter::show(QWidget *context, const MovableAlert &alert)
{
    if (presenter()) {
        presenter()(context, alert);
    } else {
        showMessageBox(context, alert);
    }
}

void MovableAlertPresenter::install(Presenter installed)
{
    presenter() = std::move(installed);
}
