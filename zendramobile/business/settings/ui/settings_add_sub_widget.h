#pragma once

#include "ui_kit/widgets/hover_icon_widget.h"

#include <QWidget>

#include <functional>

class HoverIconWidget;
class QLineEdit;

// The whole-number stepper of the settings panels: a bordered box 160 x 40
// with a minus button, the number field and a plus button. It shows the
// number its owner gives it and hands every number the trader makes to
// onChanged; the owner decides what it means.
//
// The field takes digits only, at most 9 typed characters (a longer paste
// keeps its first 9). A keystroke that
// leaves text reports its number; an empty field reports nothing. Plus and
// minus step by one (an empty or unreadable text counting as 1); minus is
// inert at 1 and below. Leaving the field with an empty text or 0 puts "1"
// back and reports 1. Every new value from the owner replaces what the field
// shows and reports nothing.
class SettingsAddSubWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 40;
    static constexpr int kButtonSize = 20;
    static constexpr int kMaxTypedDigits = 9;

    SettingsAddSubWidget(int value, std::function<void(int)> onChanged, QWidget *parent = nullptr);
    ~SettingsAddSubWidget() override;

    // The owner's build: shows the value, reports nothing.
    void setValue(int value);
    QString text() const;
    bool minusActive() const { return m_minusActive; }
    QLineEdit *field() const { return m_field; }
    QWidget *minusButton() const { return m_minus; }
    QWidget *plusButton() const { return m_plus; }

    // The presses of the buttons.
    void addOneStep();
    void subtractOneStep();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDefaultValue();
    void updateState(qint64 number, bool callBack = true);
    void onEdited(const QString &text);
    void focusNodeListener(bool hasFocus);
    // The field's number for the buttons: empty or unreadable counts as 1.
    qint64 currentOrOne() const;
    void writeNumber(qint64 number);

    int m_value;
    std::function<void(int)> m_onChanged;
    bool m_minusActive = true;
    QLineEdit *m_field = nullptr;
    HoverIconWidget *m_minus = nullptr;
    HoverIconWidget *m_plus = nullptr;
};
