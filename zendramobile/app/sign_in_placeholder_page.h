#pragma once

#include <QWidget>

class QLabel;

// Stands where the desktop sign-in page goes until the sign-in subsystem
// registers it (FirstRoutePage): the edition's logo, its "Sign in to ..."
// title and the version. It offers no sign-in of its own.
class SignInPlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit SignInPlaceholderPage(QWidget *parent = nullptr);

    QString titleText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void restyle();

    QLabel *m_logo = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
};
