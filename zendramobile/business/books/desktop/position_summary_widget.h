#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class CommonScrollIndicator;
class QLabel;
class QScrollArea;

// The strip above the positions book: "Summary", then the current account's
// net position value, open P/L, closed P/L and P/L, each green above 0, red
// below and grey at 0. It scrolls sideways with its arrows when the window is
// too narrow. The figures follow the account's values and the positions
// book's refreshes (already coalesced), never each quote; a refresh that
// changes no text draws nothing.
class PositionSummaryWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 47;
    static constexpr double kArrowStep = 150;
    static constexpr double kArrowEndInset = 15;
    // 72 per item plus 190: the gaps and margins around the texts.
    static constexpr double kSpacing = 478;

    struct Values
    {
        double netPositionValue = 0;
        double openPL = 0;
        double closedPL = 0;
        double pl = 0;
    };

    explicit PositionSummaryWidget(QWidget *parent = nullptr);
    ~PositionSummaryWidget() override;

    // The figures of an account (0 where it has no values yet).
    static Values valuesOf(const QString &account);
    // The title keys, in order.
    static const std::array<QString, 4> &titleKeys();

    // Reads the current account's figures again.
    void refresh();
    QString valueText(int index) const;
    QString titleText(int index) const;
    // The width the row needs: its texts plus kSpacing.
    double contentWidth() const;
    bool arrowsShown() const;
    CommonScrollIndicator *arrows() const { return m_arrows; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void applyStyles();
    void relayout();

    QString m_busKey;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QLabel *m_title;
    QList<QLabel *> m_titles;
    QList<QLabel *> m_values;
    std::array<double, 4> m_shown{};
    CommonScrollIndicator *m_arrows;
};
