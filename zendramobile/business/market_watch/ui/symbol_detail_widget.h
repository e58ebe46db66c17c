#pragma once

#include "business/market_watch/symbol_detail_data.h"
#include "core/network/cancel_token.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class AppConfigs;
class BusinessManager;
class ClassicStyleShadowBorderWidget;
class HttpUtils;
class LoadingIndicator;
class NetWorkUtils;
class PositionChangeableByDraggingWidget;
class QVBoxLayout;
class Session;
class SignInHelper;

// The info table of the symbol-detail window: label at the start, value at
// the end, every second row tinted.
class SymbolDetailInfoWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;

    explicit SymbolDetailInfoWidget(SymbolDetailPairs rows, QWidget *parent = nullptr);
    const SymbolDetailPairs &rows() const { return m_rows; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolDetailPairs m_rows;
};

// One week table: a title over one column per pair (the day label over its
// text). Every value cell is as high as the tallest text. More than seven
// columns scroll sideways instead of running out of the window.
class SymbolDetailWeekWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int weekItemWidth = 80;
    static constexpr int weekWidth = 561;
    static constexpr int kHeaderHeight = 35;
    static constexpr int kMaxLines = 29;

    SymbolDetailWeekWidget(const QString &title, SymbolDetailPairs columns, QWidget *parent = nullptr);
    const SymbolDetailPairs &columns() const { return m_columns; }
    // Whether the table scrolls sideways.
    bool scrolls() const;
    // Height of the value cells.
    int valueHeight() const;

private:
    SymbolDetailPairs m_columns;
};

// The floating window with the trading conditions of one symbol. On the own
// trading server it asks the back office for the symbol settings once the
// back-office sign-in has ended (and again after a later one), and for the
// system schedule when the settings carry no usable trading schedule; on an
// MT gateway it reads the server's record at once. Closing it cancels both
// requests; a late answer changes nothing.
class SymbolDetailWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWindowWidth = SymbolDetailWeekWidget::weekWidth + 43;
    static constexpr int kWindowHeight = 600;

    // The business manager (the session's, may be null) holds the trading
    // client whose symbol record the window reads; `network` (the session's,
    // may be null: left alone) is the HTTP layer's toast switch, off while the
    // schedule request runs; the settings and the schedule are read through
    // http; the run's configuration tells an MT gateway from the own server,
    // the signed-in state `session` whether the back office is signed in; the
    // data is asked for again when the background back-office login of
    // `backOffice` ends (none: only at opening). All outlive the window.
    SymbolDetailWidget(const QString &symbol, BusinessManager *business, NetWorkUtils *network,
                       HttpUtils &http, SignInHelper *backOffice, const AppConfigs &configs,
                       const Session &session, QWidget *parent = nullptr);
    ~SymbolDetailWidget() override;

    const QString &symbol() const { return m_symbol; }
    bool isLoaded() const { return m_loaded; }
    const SymbolDetailPairs &infoRows() const { return m_infoRows; }
    const SymbolDetailPairs &swapRows() const { return m_swapRows; }
    const SymbolDetailPairs &tradeRows() const { return m_tradeRows; }
    bool isHighlighted() const;
    PositionChangeableByDraggingWidget *floating() const { return m_floating; }
    LoadingIndicator *spinner() const { return m_spinner; }
    // Requests started so far (settings and schedule together).
    int requestCount() const { return m_requests; }

    // A press outside the window: the frame flashes for 50 ms.
    void flash();
    // Closes the overlay that shows the window.
    void closeWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> requestData();
    void setLoaded();
    void rebuildBody();
    int digits() const;
    QString listenerKey() const;

    QString m_symbol;
    BusinessManager *m_business = nullptr;
    NetWorkUtils *m_network = nullptr;
    HttpUtils &m_http;
    SignInHelper *m_backOffice;
    const AppConfigs &m_configs;
    const Session &m_session;
    SymbolDetailPairs m_infoRows;
    SymbolDetailPairs m_swapRows;
    SymbolDetailPairs m_tradeRows;
    CancelTokenPtr m_settingsToken;
    CancelTokenPtr m_scheduleToken;
    bool m_loaded = false;
    bool m_listening = false;
    int m_requests = 0;
    PositionChangeableByDraggingWidget *m_floating = nullptr;
    ClassicStyleShadowBorderWidget *m_frame = nullptr;
    QWidget *m_bodyContent = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    LoadingIndicator *m_spinner = nullptr;
};
