#pragma once

#include "business/trade/market_controller.h"
#include "business/trade/symbol_model.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppStateUtils;
class ConnectedStatusCode;
class Session;
class TradeManager;

// The level-2 book of one symbol inside its opened market-watch row: bids at
// the start, asks at the end, always left to right, so that the two price
// columns meet in the middle. The first five distinct prices of a side are
// tinted from strong to faint. The view asks the trade manager for the one
// depth subscription when it is made (once per symbol object: a row rebuilt
// on the same object is not asked again) and renews a stale one after the
// program was in the background for a minute or more. While the subscription
// belongs to another symbol it shows an empty area 200 px high.
class MarketWatchDepthWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEmptyHeight = 200;
    static constexpr int kRowHeight = 22;
    static constexpr int kShortBookRows = 3;
    // A book older than this at a return from the background is asked for again.
    static constexpr int kStaleSeconds = 10;

    // `trades` (the session's) holds the one depth subscription; `appState`
    // tells of the returns from the background, `session` whether an account
    // is signed in, `connection` (the session's trading connection) whether
    // the book is frozen; all outlive the view.
    MarketWatchDepthWidget(std::shared_ptr<SymbolModel> symbol, TradeManager &trades, AppStateUtils &appState,
                           const Session &session, const ConnectedStatusCode &connection,
                           QWidget *parent = nullptr);
    ~MarketWatchDepthWidget() override;

    // The subscription time stamp: fixed at creation, the symbol object's serial.
    qint64 timeStamp() const { return m_timeStamp; }
    // Whether the subscription is this view's symbol.
    bool showsBook() const;
    // Height of the two columns for a book of these sides.
    static int columnHeight(int bidRows, int askRows);
    // The tint of each row of a side: level colours for the first five
    // distinct price texts in list order, equal prices sharing one.
    static QList<QColor> levelColors(const QList<DepthModel> &side, bool dark);

    // The book is frozen (the connection is lost): its prices and sizes show
    // in the theme's disabled colour, without the level tints, until the
    // quotes flow again.
    bool pricesStale() const;
    // The colour of the book's prices and sizes.
    QColor textColor() const;

    // The listener of a return from the background (public for tests).
    void onReturnFromBackground(int minutes);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The wanted height changed (the book grew past three rows or shrank).
    void heightChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void bindController();
    void onMarketChanged();
    QString name() const;

    TradeManager &m_trades;
    AppStateUtils &m_appState;
    const Session &m_session;
    const ConnectedStatusCode &m_connection;
    std::shared_ptr<SymbolModel> m_symbol;
    qint64 m_timeStamp;
    QString m_listenerKey;
    QPointer<MarketController> m_controller;
    int m_height = kEmptyHeight;
};
