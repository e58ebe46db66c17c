/*
 * Turns the callback-driven bottom sheet into an awaitable call. showCustomBottomListDialog()
 * opens the sheet, remembers it for lastShownSheet(), and suspends until the sheet's completion
 * delivers a value.
 */
#include "ui_kit/widgets/custom_bottom_dialog.h"

#include "ui_kit/widgets/bottom_list_sheet.h"

#include <QCoreApplication>
#include <QPointer>

#include <coroutine>

namespace {

// Waits for the sheet's result. The sheet goes soon after it finished, so the
// waiting call resumes from the event loop, not from the sheet.
struct SheetResult
{
    BottomListSheet *sheet;
    std::optional<QString> result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Capturing this works because the awaiter lives in the suspended coroutine's frame until
        // it is resumed. The value is stored first and the resume queued after it, so
        // await_resume() finds the result in place. A coroutine handle may be resumed once per
        // suspension, so the completion must run just once.
        sheet->setCompletion([this, waiting](const std::optional<QString> &value) {
            result = value;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    std::optional<QString> await_resume() { return std::move(result); }
};

QPointer<BottomListSheet> &lastSheet()
{
    static QPointer<BottomListSheet> sheet;
    return sheet;
}

} // namespace

QCoro::Task<std::optional<QString>>
CustomBottomDialog::showCustomBottomListDialog(QWidget *context, QStringList texts,
                                               QList<std::optional<TextStyle>> textStyles)
{
    BottomListSheet *sheet = BottomListSheet::open(context, texts, textStyles);
    if (!sheet) {
        // A sheet that could not be opened looks to the caller like one closed without a choice.
        co_return std::nullopt;
    }
    lastSheet() = sheet;
    std::optional<QString> result = co_await SheetResult{sheet, std::nullopt};
    co_return result;
}

BottomListSheet *CustomBottomDialog::lastShownSheet()
{
    BottomListSheet *sheet = lastSheet();
    // The pointer becomes null when the sheet is deleted, but a finished sheet can still exist for
    // a while, so isOpen() is asked as well.
    return sheet && sheet->isOpen() ? sheet : nullptr;
}
