#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class CommonScrollIndicator;
class QHBoxLayout;
class QScrollArea;

// The book panel's tab strip: the main tabs in a row that scrolls
// horizontally, the scroll arrows when the main tabs do not fit, and the
// right-hand group (price alerts, news, calendar) in a box at the end at
// least 270 px wide. Titles are text keys, measured in the 15 px tab style
// plus 20 px at each side, again after every language change; when the
// tabs do not fit so, the sides shrink (to 8 px at least) before the main
// tabs scroll. A tap selects the tab and reports its index in the list of
// all titles (main, then right-hand).
class BookPanelTabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    static constexpr double kTitlePadding = 40;
    static constexpr double kMinTitlePadding = 16;
    static constexpr double kMinRightWidth = 270;
    static constexpr double kMinMainRoom = 100;

    BookPanelTabBar(QStringList mainTitles, QStringList rightTitles, int selected,
                    std::function<void(int)> onTap, QWidget *parent = nullptr);
    ~BookPanelTabBar() override;

    // The right-hand group's width for the sum of its titles' widths.
    static double rightGroupWidth(double titlesSum);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QStringList allTitles() const { return m_mainTitles + m_rightTitles; }
    // The translated title of tab i.
    QString tabText(int index) const;
    int count() const { return int(m_mainTitles.size() + m_rightTitles.size()); }
    // A tap on tab i.
    void tapTab(int index);
    // The view of tab i (tests, screenshots).
    QWidget *tabView(int index) const { return m_tabs.value(index); }

    // A title's width: its text and the room at its sides now.
    double titleWidth(const QString &key) const;
    double titlePadding() const { return m_padding; }
    double mainWidth() const { return m_mainWidth; }
    double rightWidth() const { return m_rightWidth; }
    bool arrowsShown() const;
    CommonScrollIndicator *arrows() const { return m_arrows; }
    QScrollArea *mainStrip() const { return m_mainArea; }
    // A view at the very end of the bar (the panel's decoration).
    void setTrailing(QWidget *view);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double textWidth(const QString &key) const;
    double availableWidth() const;
    void measure();
    // The side room, tab widths and group widths for the available width.
    void fitPadding(double available);
    void relayout();
    void applyTheme();

    QStringList m_mainTitles;
    QStringList m_rightTitles;
    int m_selected;
    std::function<void(int)> m_onTap;
    QList<double> m_textWidths;
    double m_padding = kTitlePadding;
    double m_mainWidth = 0;
    double m_rightWidth = 0;
    QScrollArea *m_outer;
    QWidget *m_strip;
    QScrollArea *m_mainArea;
    QWidget *m_mainRow;
    QWidget *m_rightBox;
    CommonScrollIndicator *m_arrows;
    QPointer<QWidget> m_trailing;
    QList<QWidget *> m_tabs;
};
