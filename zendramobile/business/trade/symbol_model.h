#pragma once

#include "business/shell/data/symbol_model_api.h"
#include "business/trade/trade_symbol_interface.h"
#include "core/languages/multi_language.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/symbol.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppConfigs;
class SymbolModelChanges;
class TradeManager;

// The arrow of one side's price against that side's previous price.
enum class PriceType { none, up, down };

// One side's price display of a symbol row: the price with its arrow.
// setFrom() takes every quote's price; update() makes the latest one the shown
// one. The shown text is formatted when it is first read after a change, so a
// symbol whose row is off screen costs no text per quote.
class SymbolPrice
{
public:
    PriceType priceType = PriceType::none;

    // The theme's arrow image of the shown price.
    const QString &iconName() const;
    // The shown price at its digits, "--" before the first price.
    const QString &priceText() const;

    // Takes a new price x of the side whose previous price is `previous`:
    // 0 clears the arrow and keeps the price; otherwise the price is x at
    // `digits` and the arrow turns up or down when x differs from `previous`.
    void setFrom(double x, double previous, int digits);
    // Shows the latest price and arrow; true when either changed.
    bool update();

private:
    double m_price = 0;
    int m_digits = 0;
    double m_shownPrice = 0;
    int m_shownDigits = 0;
    PriceType m_shownType = PriceType::none;
    mutable bool m_textStale = false;
    mutable QString m_priceText = QStringLiteral("--");
};

// The icons of a symbol row: one image, or a pair of currency images, served
// by the back office under "/webtrader/symbol_icons/".
class Session;

class SymbolImage
{
public:
    bool isSingle = false;
    QString firstUrl;
    QString secondUrl;
    QString baseCurrency;
    QString termCurrency;
    int profitMode = 0;

    struct Parts
    {
        bool single = false;
        QString first;
        QString second;
    };

    // Builds the icon addresses of the symbol name (MT servers, by the server
    // version of `configs`, split by profit mode, the own server at "/") on
    // the back-office host of `session`. Every part is percent-encoded as one
    // path segment; without a back-office host the addresses stay empty.
    void setImageName(const QString &name, const AppConfigs &configs, const Session &session);
    // Profit mode 0: the two currencies; otherwise one icon named by the
    // symbol name up to its first ".".
    static Parts splitCurrencies(const QString &name, const QString &baseCurrency, int profitMode,
                                 const QString &termCurrency);
    // "https://" + the signed-in back-office host + "/webtrader/symbol_icons/";
    // "" when the host is not a plain host name.
    static QString url(const Session &session);
};

// The market watch's live view of one symbol. One object per symbol name
// lives in the session's SymbolMap (symbol_map.h); every quote updates it in place and
// every view, order panel and book that shows the symbol reads that same
// object, so nothing copies it. Identity is serial() (never the address).
//
// A quote is applied in two steps, both on the UI thread:
//     model->update(quote);                 // prices and arrows, no notification
//     model->updateMarketDataForDesktop();  // shown texts; textsChanged() once when any changed
//
// Order entry reads bid(), ask(), digits(), pipDecimals(), symbol() and
// getBodLimitPriceBySlippage(); views read the texts and listen to
// textsChanged() and isRemovingChanged().
class SymbolModel final : public QObject, public SymbolModelApi, public TradeSymbolInterface
{
    Q_OBJECT
public:
    // The empty model: no symbol, prices 0, texts "--" and "0.0".
    SymbolModel();
    ~SymbolModel() override;

    // A model of the server record (nullptr gives the empty model), read by
    // the server version of `configs`, which outlives the model, its icons on
    // the back-office host of `session`. A model a
    // list shows also reports its changes on the list's channel, `changes`,
    // and reads whether it is a favourite from the lists' `trades`.
    static std::shared_ptr<SymbolModel> fromSym(const SymbolPtr &symbol, const AppConfigs &configs,
                                                const Session &session, SymbolModelChanges *changes = nullptr,
                                                TradeManager *trades = nullptr);

    // The price at exactly `digits` decimals (none for 0), the integer part
    // grouped with "," and the point ".".
    static QString getPrice(int digits, double price);
    // 10^n: an exact power for n >= 0, a floating one below.
    static double pow10(int n);

    bool isTab() const override { return false; }

    // ---- the record and its numbers -------------------------------------------
    const SymbolPtr &symbol() const { return m_symbol; }
    const std::optional<QString> &sym() const { return m_sym; }
    QString name() const override { return m_sym.value_or(QString()); }
    std::optional<int> qtyDec() const { return m_qtyDec; }
    int digits() const { return m_digits; }
    int pipDecimals() const { return m_pipDecimals; }
    // The decimals of a pip in the values shown in pips (spread, change). An
    // MT gateway sends no pip size (its symbols carry their digits in its
    // place): there a pip is the quote's last digit but one, as on the own
    // server, so the same prices read the same on both (the empty model has
    // no server: its pip decimals as they are).
    int shownPipDecimals() const;
    // The market-watch tab id (security-type index, or the MT group's tab id).
    std::optional<int> secType() const { return m_secType; }
    void setSecType(std::optional<int> secType) { m_secType = secType; }
    std::optional<double> lotSize() const { return m_lotSize; }
    const std::optional<QString> &group() const { return m_group; }
    double bid() const override { return m_bid; }
    double ask() const override { return m_ask; }
    std::optional<double> high() const { return m_high; }
    std::optional<double> low() const { return m_low; }
    double changeBid() const { return m_changeBid; }
    double refPrice() const { return m_refPrice; }

    // ---- row state ------------------------------------------------------------------
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }
    // In the shown list (true) or the hidden one.
    bool isUsed() const { return m_isUsed; }
    void setIsUsed(bool used) { m_isUsed = used; }
    // A remove request for this symbol is under way.
    bool isRemoving() const { return m_isRemoving; }
    void setIsRemoving(bool removing);
    // A favourite of the account (never for a model made without the lists' trade manager).
    bool isCollect() const;

    // ---- shown texts -------------------------------------------------------------------
    // Made from the values of the last refresh when first read after it.
    const QString &changeText() const;
    const QString &spreadText() const;
    const QString &lowText() const;
    const QString &highText() const;
    const SymbolPrice &askPrice() const { return m_askPrice; }
    const SymbolPrice &bidPrice() const { return m_bidPrice; }
    const SymbolImage &image() const { return m_image; }

    // Texts formatted so far by all models (a quote formats none; a read after a change does).
    static qint64 formattedTexts();

    // Applies one quote or depth update: high and low when both came, the
    // change bid and the two sides from their first entries. Notifies nothing.
    void update(const MarketData &data);
    // Refreshes every shown value; textsChanged() once when any changed.
    void updateMarketDataForDesktop();
    // Refreshes the two price displays and the spread; textsChanged() when any changed.
    void updateBSObs() override;
    // One side's display and value (the main chart's own model).
    void setAsk(double price) override;
    void setBid(double price) override;

    // Spread in pips ("#,##0.0"); "" while either price is 0.
    QString priceDifference() const;
    // The limit price of a market order with slippage (pips): ask + slippage
    // pips for a buy, bid - slippage pips for anything else, at `digits`,
    // rounded toward the quote (slippageLimitPrice); 0 for a number that is none.
    double getBodLimitPriceBySlippage(double slippage, OrderSide side) const;

Q_SIGNALS:
    void textsChanged();
    void isRemovingChanged(bool removing);

private:
    // Without the notification of updateBSObs.
    bool refreshPrices();

    SymbolPtr m_symbol;
    // The configuration whose server version the model reads; none in the empty model.
    const AppConfigs *m_configs = nullptr;
    // The channel a list listens to, or none.
    SymbolModelChanges *m_changes = nullptr;
    // The lists' favourites, or none.
    TradeManager *m_trades = nullptr;
    std::optional<int> m_qtyDec;
    double m_bid = 0;
    int m_digits = 0;
    int m_pipDecimals = 0;
    std::optional<QString> m_sym;
    double m_ask = 0;
    std::optional<int> m_secType;
    std::optional<double> m_high;
    std::optional<double> m_low;
    std::optional<double> m_lotSize;
    double m_changeBid = 0;
    double m_refPrice = 0;
    std::optional<QString> m_group;
    bool m_isExpanded = false;
    bool m_isUsed = true;
    bool m_isRemoving = false;
    // A shown text: the value it is made from, and the text once read.
    struct ShownText
    {
        std::optional<double> value;  // none: the text before any value
        std::optional<double> second; // the spread's bid
        mutable bool stale = false;
        mutable QString text;
        // The language a text with a translated part was made in.
        mutable MultiLanguage::Value language = MultiLanguage::enUS;
    };
    // Shows `value` (and `second`); true when it differs from the shown one.
    static bool show(ShownText &shown, std::optional<double> value, std::optional<double> second = {});
    // The shown change in pips, none while the bid has no arrow.
    std::optional<double> changeValue() const;

    // "trading_h" or "trading_l" and the price, "--" without a price above 0.
    QString dayText(const QString &key, std::optional<double> price) const;
    // Pips between the two prices ("#,##0.0"); "" while either is 0.
    QString spreadOf(double ask, double bid) const;

    ShownText m_changeShown{{}, {}, false, QStringLiteral("0.0")};
    ShownText m_spreadShown{{}, {}, false, QStringLiteral("0.0")};
    ShownText m_lowShown{{}, {}, false, QStringLiteral("--")};
    ShownText m_highShown{{}, {}, false, QStringLiteral("--")};
    SymbolPrice m_askPrice;
    SymbolPrice m_bidPrice;
    SymbolImage m_image;
};

using SymbolModelPtr = std::shared_ptr<SymbolModel>;
