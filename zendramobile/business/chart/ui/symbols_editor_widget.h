#pragma once

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

class BusinessManager;
class ConnectedStatusCode;
class MainDataModel;

// The first row of the chart panel: one tab per chart symbol (the selected one
// wider, with the live bid and ask), a delete button on every tab, scroll
// arrows when the tabs do not fit, and an add button that opens a searchable
// symbol picker. Every action goes to the main window's chart model, which
// changes the list and notifies; the strip then repaints.
class SymbolsEditorWidget : public QWidget
{
    Q_OBJECT
public:
    // The business manager (the session's, may be null) finds the symbols'
    // records for the prices' digits; the selected tab's prices show stale
    // while `connection` (the session's trading connection) is lost; both
    // outlive the strip.
    SymbolsEditorWidget(std::shared_ptr<MainDataModel> model, BusinessManager *business,
                        const ConnectedStatusCode &connection, QWidget *parent = nullptr);
    ~SymbolsEditorWidget() override;

    // The areas of one build, in widget coordinates (physical, after mirroring).
    struct TabArea
    {
        QRectF box;
        QRectF name;
        QRectF remove;
    };
    QList<TabArea> tabAreas() const;
    QRectF addButtonArea() const;
    QRectF backArrowArea() const;
    QRectF forwardArrowArea() const;
    double scrollOffset() const { return m_offset; }
    bool pickerOpen() const { return m_picker != nullptr; }
    // The names the picker offers: every symbol of the market-watch tabs in
    // use, once, sorted by character code.
    QStringList allSymbolNameList() const;
    // The selected tab's prices are frozen: painted in the theme's disabled
    // colour with level arrows, until the quotes flow again.
    bool pricesStale() const;
    // The colour of the selected tab's prices.
    QColor priceColor() const;
    // The price texts of the selected tab, bid and ask, as painted.
    QString bidText() const;
    QString askText() const;

    // Opens the symbol picker for tab position `index` under `anchor`; nothing while one is open.
    void openPicker(int index, const QString &current, const QRectF &anchor);
    void closePicker();
    void scrollBy(double delta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry;
    Geometry geometry() const;
    void setOffset(double offset);
    void ensureVisible(int index);
    QString priceText(double price) const;

    std::shared_ptr<MainDataModel> m_model;
    BusinessManager *m_business = nullptr;
    const ConnectedStatusCode &m_connection;
    double m_offset = 0;
    QPointF m_hover{-1, -1};
    QPointer<QWidget> m_picker;
};
