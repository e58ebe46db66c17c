#pragma once

#include "res/colors/common_widgets_colors.h"
#include "ui_kit/widgets/text_input_formatter.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QListView;
class QStringListModel;

struct ListSearchWidgetArgs
{
    QStringList items; // the full list, in display order
    std::optional<QString> selectedItem;
    QColor selectedColor = CommonWidgetsColors::listSearchSelected();
    // The position in `items` of the clicked text (-1 when none equals it).
    std::function<void(int)> onSelected;
    double width = 126;
    double height = 240;
    // Applied to the search field (the account list keeps login characters).
    TextInputFormatter::List inputFormatters;
};

// A drop-down box with a search field over a list of texts. It opens with
// every item listed and the field focused; typing narrows the list to the
// items that contain the text (case ignored), erasing the text empties it. A
// click reports the text's position in the full list; the creator closes the
// box.
class ListSearchWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSearchRowHeight = 24;
    static constexpr int kIconSize = 16;
    static constexpr int kRowHeight = 30;

    explicit ListSearchWidget(ListSearchWidgetArgs args, QWidget *parent = nullptr);
    ~ListSearchWidget() override;

    QStringList filteredItems() const;
    QLineEdit *searchField() const { return m_field; }
    QListView *listView() const { return m_list; }

    // The background of a row: the selected colour for the chosen text, the
    // hover colour under the pointer, else none.
    QColor rowBackground(const QString &text, bool hovered) const;
    bool isMarked(const QString &text) const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void filter(const QString &text);
    void choose(const QString &text);

    ListSearchWidgetArgs m_args;
    QLineEdit *m_field = nullptr;
    QListView *m_list = nullptr;
    QStringListModel *m_model = nullptr;
};
