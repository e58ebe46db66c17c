#pragma once

#include "business/sign/data/directional_message.h"

#include <QWidget>

class AppConfigs;
class CustomWlImage;
class QLabel;

// The error line of the sign-in forms: the error icon (24 x 24), a gap of
// 10 and the message in red 14, wrapping, at least 24 high and centred on
// that height, written in the message's own direction when it has one and
// aligned by DirectionalMessage::textAlignStart. The text is plain text.
class SignErrorInfoWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 24;
    static constexpr int kGap = 10;
    static inline const QString kIconPath =
        QStringLiteral("assets/images/desktop_images/input_error_tip.png");

    // The layout direction is that of `configs`, which outlives the widget.
    explicit SignErrorInfoWidget(const AppConfigs &configs, const DirectionalMessage &message = {},
                                 QWidget *parent = nullptr);

    const DirectionalMessage &message() const { return m_message; }
    void setMessage(const DirectionalMessage &message);
    QLabel *messageLabel() const { return m_label; }

private:
    void apply();

    const AppConfigs &m_configs;
    DirectionalMessage m_message;
    CustomWlImage *m_icon = nullptr;
    QLabel *m_label = nullptr;
};
