#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Short notices: a centred toast that goes by itself, and a one-button alert
// for what must be acknowledged.
class UIUtils
{
public:
    // Shows the tidied text for the given seconds on the frame's toast layer;
    // an empty text, or a frame not built yet, shows nothing.
    static void showToast(const QString &text, int duration = 3);
    // The alert with the text and one button, on the application navigator.
    static void showPlatformToast(const QString &text);
    // Makes the view run onTap when clicked while flag is true; answers the view.
    static QWidget *wrapWithGestureDetector(QWidget *view, bool flag, std::function<void()> onTap);

    // The toast text: only Latin letters, blanks and "/" -> first letter
    // capitalised and "." appended; only Chinese characters, blanks and "/" ->
    // "。" appended; else a leading Latin letter capitalised; else unchanged.
    static QString toastMsgDeal(const QString &text);

    // Shows the notices a view model announces with its
    // noticeRaised(text, seconds) signal as toasts, for as long as it lives.
    // The pages that show the view model ask for it; a view model that
    // several pages share is connected once, so each notice shows once.
    template<class ViewModel>
    static void showNoticesOf(ViewModel *viewModel)
    {
        if (!viewModel || !markNoticesShown(viewModel)) {
            return;
        }
        QObject::connect(viewModel, &ViewModel::noticeRaised, viewModel,
                         [](const QString &text, int seconds) { showToast(text, seconds); });
    }

private:
    // Marks the object's notices as shown; false when they already were.
    static bool markNoticesShown(QObject *object);
};
