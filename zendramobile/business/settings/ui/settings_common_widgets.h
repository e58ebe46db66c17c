#pragma once

#include "res/text_style.h"
#include "ui_kit/widgets/edge_insets.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CommonRadioWidget;
class HoverIconWidget;
class QLabel;
class QVBoxLayout;
class SettingsViewModel;

// Text styles and small builders the settings panels share.
class SettingsPanelStyle
{
public:
    // The panel heading: the medium label role, semi-bold, "Trebuchet_MS",
    // 1.2 times its size, grey.
    static TextStyle heading();
    // Labels of a control row: the display medium role.
    static TextStyle displayMedium();
    // Texts of the drop-down lists: the small title role.
    static TextStyle titleSmall();
    // A plain label in a style (never markup); it ignores presses, so a drag
    // that starts on it moves the window.
    static QLabel *label(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
};

// The frame of the settings panels: the content in a box that the trader
// cannot scroll, so what does not fit along the axis is cut off. With
// fillAxis the content takes at least the whole extent along the axis.
class SettingCommonLayoutBuilder : public QWidget
{
    Q_OBJECT
public:
    SettingCommonLayoutBuilder(Qt::Orientation axis, QWidget *child, EdgeInsets margin = {},
                               bool fillAxis = false, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    Qt::Orientation axis() const { return m_axis; }
    bool fillAxis() const { return m_fillAxis; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void placeChild();

    Qt::Orientation m_axis;
    QPointer<QWidget> m_child;
    EdgeInsets m_margin;
    bool m_fillAxis;
};

// The top bar of the settings window and of other settings-style dialogs:
// the title at the start and a close icon at the end. The bar shows the move
// cursor: a drag on it moves the dialog.
class SettingsTopWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    static constexpr int kCloseSize = 20;

    // Without a title: the text of "settings_user_title".
    explicit SettingsTopWidget(std::optional<QString> title, std::function<void()> onClose,
                               QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    HoverIconWidget *closeIcon() const { return m_close; }

private:
    QLabel *m_title = nullptr;
    HoverIconWidget *m_close = nullptr;
};

// One item of the side menu.
class SettingsMenuItem : public HoverWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 152;
    static constexpr int kHeight = 40;

    SettingsMenuItem(const QString &text, bool selected, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_selected;
};

// The side menu: one item per text key, the selected one highlighted. It
// keeps its own selected index, taken when it is made and changed only by
// its own taps; a tap selects the item and calls back with its index.
class SettingsMenuWidget : public QWidget
{
    Q_OBJECT
public:
    SettingsMenuWidget(QStringList textKeys, int selectedIndex, std::function<void(int)> onTap,
                       QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    const QList<SettingsMenuItem *> &items() const { return m_items; }
    // What a tap on the item does.
    void tap(int index);

private:
    QStringList m_keys;
    int m_selected;
    std::function<void(int)> m_onTap;
    QList<SettingsMenuItem *> m_items;
};

// A text button of the bottom bar: its caption on a background that takes
// the hover colour while the pointer is over it (unless made without hover).
class SettingsBottomButton : public HoverWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 34;

    SettingsBottomButton(const QString &text, QColor background, EdgeInsets padding, bool hover,
                         std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor background() const { return m_background; }
    void setBackground(const QColor &color);
    QColor currentBackground() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_background;
    EdgeInsets m_padding;
    bool m_hover;
};

// The bottom bar of the settings window: restore defaults at the start,
// cancel and apply at the end. Apply takes the active colour while the
// model holds a change and does nothing otherwise.
class SettingsBottomWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 55;

    SettingsBottomWidget(std::shared_ptr<SettingsViewModel> model, std::function<void()> onCancel,
                         QWidget *parent = nullptr);

    SettingsBottomButton *restoreButton() const { return m_restore; }
    SettingsBottomButton *cancelButton() const { return m_cancel; }
    SettingsBottomButton *applyButton() const { return m_apply; }

private:
    void refreshApply();

    std::shared_ptr<SettingsViewModel> m_model;
    SettingsBottomButton *m_restore = nullptr;
    SettingsBottomButton *m_cancel = nullptr;
    SettingsBottomButton *m_apply = nullptr;
};

// The closed field of a drop-down (its text and the arrow at the end) and,
// while open, the list of its choices under it. A tap on the field opens or
// closes the list; a tap on a choice reports its position and closes it.
// The open list lies over what is below the field (on the nearest enclosing
// view with room for it whole), so a panel that ends close under the field
// never cuts its last choices.
class SettingsDropDown : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kArrowSize = 25;
    static constexpr int kListGap = 10;
    static constexpr int kItemPadding = 8;

    SettingsDropDown(int width, QStringList choices, std::optional<double> fieldFontSize,
                     std::function<void(int)> onPick, QWidget *parent = nullptr);
    ~SettingsDropDown() override;

    void setFieldText(const QString &text);
    QString fieldText() const { return m_fieldText; }
    bool isOpen() const { return m_open; }
    void toggle();
    void pick(int position);
    QWidget *field() const { return m_field; }
    QWidget *list() const { return m_list; }
    QList<QWidget *> rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void setListShown(bool shown);
    void placeList();

    int m_width;
    QString m_fieldText;
    std::optional<double> m_fieldFontSize;
    std::function<void(int)> m_onPick;
    bool m_open = false;
    QWidget *m_field = nullptr;
    QPointer<QWidget> m_list;
    QList<QWidget *> m_rows;
};

// A radio row of a panel bound to a flag of the working model: ticked after
// the flag, and redrawn whenever the model changes.
CommonRadioWidget *settingsRadioRow(const QString &textKey, std::function<bool()> value,
                                    std::function<void(bool)> onChanged, const QObject *model,
                                    QWidget *parent = nullptr);
