#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class HoverColorWidget;
class HoverIconWidget;
class QScrollArea;

// A drop-down of remembered logins or hosts under a sign-in field: 435 wide
// in the card colour with a 1-wide border in the shadow colour and corners of
// 6.5; rows of 40 between spacers of 5; each row shows the entry at its start
// and a delete icon at its end. It scrolls when its content is higher than
// the height it is given.
class SignAutofillList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 435;
    static constexpr int kRowHeight = 40;
    static constexpr int kSpacer = 5;
    static constexpr int kMinimumHeight = 172;
    static constexpr int kLoginReserve = 375;
    static constexpr int kHostReserve = 582;
    static constexpr int kIconSize = 20;
    static constexpr int kTextInset = 20;
    static constexpr int kIconEndGap = 10;
    static constexpr int kGapBelowField = 3;
    static constexpr double kRadius = 6.5;

    struct Handlers
    {
        std::function<void(const QString &)> onTap;
        std::function<void(const QString &)> onDelete;
        std::function<void(bool)> onHoverChanged;
    };

    explicit SignAutofillList(Handlers handlers, QWidget *parent = nullptr);

    // The list's height for n entries in a window whose usable height is
    // availableHeight, keeping reserve free for the form around it.
    static int listHeight(int entries, double availableHeight, int reserve);

    // Shows the entries (rebuilding the rows only when they changed).
    void setEntries(const QStringList &entries);
    const QStringList &entries() const { return m_entries; }
    const QList<HoverColorWidget *> &rows() const { return m_rows; }
    const QList<HoverIconWidget *> &deleteIcons() const { return m_deleteIcons; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void rebuildRows();
    void restyle();

    Handlers m_handlers;
    QStringList m_entries;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsBox = nullptr;
    QList<HoverColorWidget *> m_rows;
    QList<HoverIconWidget *> m_deleteIcons;
};
