#pragma once

#include "res/text_style.h"
#include "ui_kit/widgets/text_input_formatter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class SignKeyboardInputModel;

struct SignCommonInputFieldArgs
{
    // Key-press guard; without one every edit is accepted.
    QPointer<SignKeyboardInputModel> keyboardInputModel;
    bool isError = false;
    bool obscureText = false;
    QString hintText;
    // Default: the primary large label role in "Roboto_Regular".
    std::optional<TextStyle> hintStyle;
    // Shown at the end of the input (the eye button); taken over.
    QWidget *suffixIcon = nullptr;
    TextInputFormatter::List inputFormatters;
    // Each accepted text, after upper-casing.
    std::function<void(const QString &)> onChanged;
    int maxLength = 50;
    bool toUpperCase = false;
};

// The outlined single-line input of the sign-in, forgot-password and
// certificate forms. It filters characters, caps the length, can mask its
// text with "•" and turn what is typed to upper case, and, given a key-press
// guard, undoes edits that arrive without a key press (text pasted with the
// mouse right after typing, or before any key was pressed). Enter ends the
// editing: the input gives up the focus.
//
// Qt has no separate text controller: the line edit holds the text, and the
// page reads and sets it through text() and setText().
class SignCommonInputField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSideInset = 20;
    static constexpr int kVerticalInset = 23;
    static constexpr double kRadius = 8;
    static constexpr int kSuffixGap = 8;

    explicit SignCommonInputField(SignCommonInputFieldArgs args, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    // Sets the text as the program (not typing): no change handler runs.
    void setText(const QString &text);
    // The last accepted text.
    QString lastInput() const { return m_lastInput; }

    bool isError() const { return m_args.isError; }
    void setError(bool error);
    bool obscureText() const { return m_args.obscureText; }
    void setObscureText(bool obscure);
    void setHintText(const QString &hint);
    QWidget *suffixIcon() const { return m_args.suffixIcon; }
    // Whether the outline is drawn now (never while focused in error).
    bool outlineShown() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onEdited();
    void alignToStart();
    void restyle();

    SignCommonInputFieldArgs m_args;
    QLineEdit *m_edit = nullptr;
    QString m_lastInput;
};
