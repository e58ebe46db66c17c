#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// A row of code boxes (45 x 45, radius 5) spread over the full width, each
// showing one character of what is typed, with one invisible line edit over
// them that takes the typing, pasting and selecting. No character filter:
// whatever arrives is kept, cut to the box count.
class CustomCodeInputWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxSize = 45;
    static constexpr double kBoxRadius = 5;
    static constexpr double kBorderWidth = 0.5;

    CustomCodeInputWidget(int length, std::function<void(const QString &)> onChanged,
                          QWidget *parent = nullptr);

    int length() const { return m_length; }
    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }
    // The character shown in box i (empty when there is none).
    QString boxText(int index) const;
    QRect boxRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onEdited(const QString &text);

    int m_length;
    std::function<void(const QString &)> m_onChanged;
    QLineEdit *m_edit = nullptr;
};
