#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <vector>

class CommonRadioWidget;
class MarketViewModel;
class QLineEdit;
class SettingsViewModel;

// The rows of the market-watch choice as one flat list: per group its header
// and, while it is expanded, its symbols that pass the search. The rows are
// made again only when the search or an expanded state changed; a change of
// the choice only repaints.
class SettingsSymbolChoiceModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        HeaderRole = Qt::UserRole + 1, // bool: a group's header
        SelectedRole,                  // bool: ticked
        ExpandedRole,                  // bool: headers only
        TopLineRole,                   // bool: the group's first symbol
        BottomLineRole,                // bool: the header of a collapsed group
        GroupRole,                     // int: the group's place
        SymbolRole,                    // int: the symbol's place in its group, -1 for headers
    };

    explicit SettingsSymbolChoiceModel(MarketViewModel *market, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Follows the market-watch model after it notified.
    void refresh();
    // What a tap does: on a header's radio row, on the rest of a header, on a symbol.
    void toggleGroup(int row);
    void toggleExpanded(int row);
    void toggleSymbol(int row);

private:
    struct Row
    {
        int group;
        int symbol; // -1: the header
    };
    std::vector<Row> rows() const;

    MarketViewModel *m_market;
    std::vector<Row> m_rows;
};

// Paints the rows: a radio image, the title or name, and a header's arrow.
class SettingsSymbolChoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 36;
    static constexpr int kRowHeight = 32;
    static constexpr int kHeaderIndent = 16;
    static constexpr int kRowIndent = 42;
    static constexpr int kArrowSize = 14;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The radio row of a header (image, gap and title) in the row's rectangle.
    static QRect headerRadioRect(const QRect &row, const QString &title, const QFont &font, bool rtl);
    static QFont headerFont(const QFont &base);
};

// The list of the choice: taps on rows go to the model.
class SettingsSymbolChoiceView : public QListView
{
    Q_OBJECT
public:
    explicit SettingsSymbolChoiceView(QWidget *parent = nullptr);
    // A tap at a point of the viewport.
    void tapAt(const QPoint &point);

Q_SIGNALS:
    // A row's choice was changed by a tap.
    void choiceTapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The market-watch panel of the settings window: the heading, the search box
// and the choice list with its select-all row. Every tap on a radio row marks
// the panel as changed; expanding, collapsing and searching do not. The
// search box shows the text the model kept, so the rows never stay filtered
// by a text that is not on show.
class SettingsSymbolEditWidget : public QWidget
{
    Q_OBJECT
public:
    // The model is the open settings window's working model.
    explicit SettingsSymbolEditWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    CommonRadioWidget *selectAllRow() const { return m_selectAll; }
    SettingsSymbolChoiceView *list() const { return m_list; }
    SettingsSymbolChoiceModel *choiceModel() const { return m_choice; }

private:
    std::shared_ptr<SettingsViewModel> m_settings;
    std::shared_ptr<MarketViewModel> m_market;
    QLineEdit *m_search = nullptr;
    CommonRadioWidget *m_selectAll = nullptr;
    SettingsSymbolChoiceView *m_list = nullptr;
    SettingsSymbolChoiceModel *m_choice = nullptr;
};
