#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class SignCommonInputField;

// A titled sign-in input: the title on one line, aligned to the start, and
// the input below it after topGap (5 on the sign-in page and in the
// certificate forms, 10 on the forgot-password page). In error the title is
// red 16.
class SignTitleInputWidget : public QWidget
{
    Q_OBJECT
public:
    SignTitleInputWidget(const QString &title, SignCommonInputField *inputField, bool isError, int topGap,
                         QWidget *parent = nullptr);

    SignCommonInputField *inputField() const { return m_field; }
    QLabel *titleLabel() const { return m_title; }
    void setTitle(const QString &title);
    bool isError() const { return m_isError; }
    // Sets the error look of the title and of the input.
    void setError(bool error);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QLabel *m_title = nullptr;
    SignCommonInputField *m_field = nullptr;
    bool m_isError = false;
};
