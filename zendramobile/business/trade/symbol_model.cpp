/*
 * Turns a symbol's quotes into the prices, arrows, texts and icon addresses of its row. Data
 * passes through three stages: update() stores the quote's numbers and arrow directions, a refresh
 * copies them into the shown values and marks changed ones stale, and a text getter formats a
 * stale value when it is read. The refresh must follow update(), because the text getters work
 * from the shown values. Both sides share m_digits. fromSym() fills a model from the server record
 * and runs the first refresh itself.
 */
#include "business/trade/symbol_model.h"

#include "app/global/app_configs.h"
#include "business/common/back_office/af_url.h"
#include "business/shell/data/symbol_model_changes.h"
#include "business/trade/trade_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "zendra_mds/business/slippage_limit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString kDash = QStringLiteral("--");

// The arrow images are asked for on every quote; each path is built once per theme.
const QString &arrowPath(PriceType type)
{
    static std::array<QString, 6> paths;
    // Three slots serve the dark theme and the next three the light one, in the order of
    // PriceType: up in the light theme is 3 + 1 = slot 4. A theme switch picks other slots and
    // needs no clearing, and the returned reference stays valid because the array is static.
    QString &path = paths[(CurrentTheme::isDark() ? 0 : 3) + int(type)];
    if (path.isEmpty()) {
        switch (type) {
        case PriceType::none:
            path = DesktopImages::themedPath(QStringLiteral("symbol_price_none_"));
            break;
        case PriceType::up:
            path = DesktopImages::marketPriceUp();
            break;
        case PriceType::down:
            path = DesktopImages::marketPriceDown();
            break;
        }
    }
    return path;
}

// Texts formatted by every model, for tests and the benchmark.
qint64 formatted = 0;

} // namespace

// ---- SymbolPrice --------------------------------------------------------------------

const QString &SymbolPrice::iconName() const
{
    return arrowPath(m_shownType);
}

const QString &SymbolPrice::priceText() const
{
    if (m_textStale) {
        m_textStale = false;
        m_priceText = SymbolModel::getPrice(m_shownDigits, m_shownPrice);
        ++formatted;
    }
    return m_priceText;
}

void SymbolPrice::setFrom(double x, double previous, int digits)
{
    if (x == 0) {
        priceType = PriceType::none;
        return;
    }
    m_price = x;
    m_digits = digits;
    // An equal price matches neither branch and keeps the arrow of the last move: after 1.1 to
    // 1.2, another 1.2 still points up.
    if (x > previous) {
        priceType = PriceType::up;
    } else if (x < previous) {
        priceType = PriceType::down;
    }
}

bool SymbolPrice::update()
{
    // Only the latest price counts: a move from 1.1 to 1.2 and back between two calls leaves the
    // price as shown, and the result then depends on the arrow alone.
    bool changed = m_shownType != priceType;
    m_shownType = priceType;
    if (m_price != m_shownPrice || m_digits != m_shownDigits) {
        m_shownPrice = m_price;
        m_shownDigits = m_digits;
        m_textStale = true;
        changed = true;
    }
    return changed;
}

// ---- SymbolImage ---------------------------------------------------------------------

SymbolImage::Parts SymbolImage::splitCurrencies(const QString &name, const QString &baseCurrency,
                                                int profitMode, const QString &termCurrency)
{
    // The currencies come back in the case they were given; setImageName() makes them upper case.
    // In the other modes a name such as US30.c gives the single part US30, and a name without a
    // point is used whole.
    if (profitMode == 0) {
        return {false, baseCurrency, termCurrency};
    }
    return {true, name.section(QLatin1Char('.'), 0, 0), QString()};
}

QString SymbolImage::url(const Session &session)
{
    const QString base = AFUrl::boBase(AFUrl::boHost(session));
    if (base.isEmpty()) {
        return {};
    }
    // The base is taken to end with boPath, which is cut off so that the icon folder hangs
    // directly under the host.
    return base.chopped(AFUrl::boPath.size()) + QStringLiteral("/webtrader/symbol_icons/");
}

void SymbolImage::setImageName(const QString &name, const AppConfigs &configs, const Session &session)
{
    const QString u = url(session);
    // A name part becomes one percent-encoded path segment, never a path of its own.
    const auto address = [&u](const QString &part) -> QString {
        if (u.isEmpty()) {
            return {};
        }
        const std::optional<QString> segment = AFUrl::pathSegment(part + QStringLiteral(".png"));
        return segment ? u + *segment : QString();
    };
    bool single = false;
    QString first;
    QString second;
    if (configs.serverVersion > 0) {
        const Parts parts = splitCurrencies(name, baseCurrency, profitMode, termCurrency);
        single = parts.single;
        // Currency parts are put in upper case, while a single name keeps its own case.
        first = single ? parts.first : parts.first.toUpper();
        second = parts.second.toUpper();
    } else if (!name.contains(QLatin1Char('/'))) {
        single = true;
        first = name;
    } else {
        single = false;
        first = name.section(QLatin1Char('/'), 0, 0).toUpper();
        second = name.section(QLatin1Char('/'), -1).toUpper();
    }
    isSingle = single;
    firstUrl = address(first);
    // secondUrl is not touched for a single icon, so isSingle decides whether it may be read.
    if (!single) {
        secondUrl = address(second);
    }
}

// ---- SymbolModel ---------------------------------------------------------------------

SymbolModel::SymbolModel() = default;
SymbolModel::~SymbolModel() = default;

QString SymbolModel::getPrice(int digits, double price)
{
    // Exactly the symbol's digits: an index quoted in tenths shows one
    // decimal, a whole-number quote none.
    return NumberFormat::groupIntegerPart(
        NumberFormat::fixed(price, std::clamp(digits, 0, NumberFormat::kMaxDecimals)));
}

double SymbolModel::pow10(int n)
{
    // A negative power such as 0.01 has no exact double anyway. For the others, repeated
    // multiplication is exact up to 10^22, the largest power of ten a double holds exactly, while
    // std::pow need not be.
    if (n < 0) {
        return std::pow(10.0, n);
    }
    double result = 1;
    for (int i = 0; i < n; ++i) {
        result *= 10;
    }
    return result;
}

std::shared_ptr<SymbolModel> SymbolModel::fromSym(const SymbolPtr &symbol, const AppConfigs &configs,
                                                  const Session &session, SymbolModelChanges *changes,
                                                  TradeManager *trades)
{
    auto model = std::make_shared<SymbolModel>();
    model->m_configs = &configs;
    model->m_changes = changes;
    model->m_trades = trades;
    // Without a record the model still carries its three pointers, none of which it owns, but no
    // refresh runs and the initial texts stay.
    if (!symbol) {
        return model;
    }
    const Symbol &s = *symbol;
    model->m_symbol = symbol;
    model->m_qtyDec = s.qtyDec;
    model->m_refPrice = s.bodBid;
    model->m_bid = s.bid;
    model->m_digits = s.dec;
    model->m_pipDecimals = s.pip;
    model->m_sym = s.sym;
    model->m_ask = s.ask;
    model->m_secType = int(s.secType);
    // Each side's stored price equals the new one, so the arrows stay none.
    model->m_askPrice.setFrom(s.ask, model->m_ask, model->m_digits);
    model->m_bidPrice.setFrom(s.bid, model->m_bid, model->m_digits);
    model->m_image.baseCurrency = s.baseCCY;
    model->m_image.termCurrency = s.termCCY;
    model->m_image.profitMode = s.profitMode;
    model->m_image.setImageName(s.sym, configs, session);
    model->m_lotSize = s.lotSize;
    model->m_group = s.pathGroup;
    // Runs last, because it derives the shown values from the fields filled above. The bid arrow
    // is none here, so the change reads 0.0 until a bid moves the price.
    model->updateMarketDataForDesktop();
    return model;
}

int SymbolModel::shownPipDecimals() const
{
    // Digits 5 with pip decimals 5 gives 4, so a spread of 0.00012 shows as 1.2 and not 12.0. A
    // whole-number quote stays at 0 instead of going to -1.
    if (m_configs && m_configs->serverVersion >= 1 && m_pipDecimals == m_digits) {
        return std::max(0, m_digits - 1);
    }
    return m_pipDecimals;
}

void SymbolModel::update(const MarketData &data)
{
    if (data.h && data.l) {
        m_high = data.h;
        m_low = data.l;
    }
    // Without a beginning-of-day bid (MT gateways send none) the change
    // counts from the day's open that the quotes carry.
    if (m_refPrice == 0 && data.o && *data.o > 0) {
        m_refPrice = *data.o;
    }
    // A quote without bids keeps the last change bid, so the change value
    // does not jump to minus the reference price until the next bid.
    if (!data.bids.isEmpty()) {
        m_changeBid = data.bids.front().p;
    }
    if (!data.asks.isEmpty()) {
        setAsk(data.asks.front().p);
    }
    if (!data.bids.isEmpty()) {
        setBid(data.bids.front().p);
    }
}

void SymbolModel::setAsk(double price)
{
    // The comparison needs the old m_ask, so it comes before the assignment; in the other order
    // the arrow would not move.
    m_askPrice.setFrom(price, m_ask, m_digits);
    m_ask = price;
}

void SymbolModel::setBid(double price)
{
    m_bidPrice.setFrom(price, m_bid, m_digits);
    m_bid = price;
}

qint64 SymbolModel::formattedTexts()
{
    return formatted;
}

bool SymbolModel::show(ShownText &shown, std::optional<double> value, std::optional<double> second)
{
    // Optionals compare by presence first, so none and 0 count as different values.
    if (shown.value == value && shown.second == second) {
        return false;
    }
    shown.value = value;
    shown.second = second;
    shown.stale = true;
    return true;
}

bool SymbolModel::refreshPrices()
{
    // Both updates run before the results are combined; a chained || would skip the bid whenever
    // the ask had changed.
    const bool ask = m_askPrice.update();
    const bool bid = m_bidPrice.update();
    const bool spread = show(m_spreadShown, m_ask, m_bid);
    return ask || bid || spread;
}

void SymbolModel::updateBSObs()
{
    // The change, low and high texts keep their last shown values until
    // updateMarketDataForDesktop() runs.
    if (refreshPrices()) {
        Q_EMIT textsChanged();
        if (m_changes) {
            Q_EMIT m_changes->textsChanged(this);
        }
    }
}

void SymbolModel::updateMarketDataForDesktop()
{
    bool changed = refreshPrices();
    // show() stands left of || so that it runs even when changed is already true; swapped, an
    // earlier change would leave the later values old.
    changed = show(m_changeShown, changeValue()) || changed;
    changed = show(m_lowShown, m_low) || changed;
    changed = show(m_highShown, m_high) || changed;
    if (changed) {
        Q_EMIT textsChanged();
        if (m_changes) {
            Q_EMIT m_changes->textsChanged(this);
        }
    }
}

std::optional<double> SymbolModel::changeValue() const
{
    if (m_bidPrice.priceType == PriceType::none) {
        return std::nullopt;
    }
    double value = 0;
    if (m_symbol) {
        value = m_changeBid - m_refPrice;
        // Other types count in pips: from 1.10000 to 1.10250 with 4 pip decimals is 25.0. Crypto
        // shows the plain price difference. The type comes from the record, as m_secType can be
        // replaced through setSecType().
        if (m_symbol->secType != SecurityType::Crypto) {
            value *= pow10(shownPipDecimals());
        }
    }
    return value;
}

const QString &SymbolModel::changeText() const
{
    if (m_changeShown.stale) {
        m_changeShown.stale = false;
        m_changeShown.text =
            m_changeShown.value ? NumberFormat::fixed(*m_changeShown.value, 1) : QStringLiteral("0.0");
        ++formatted;
    }
    return m_changeShown.text;
}

const QString &SymbolModel::spreadText() const
{
    if (m_spreadShown.stale) {
        m_spreadShown.stale = false;
        m_spreadShown.text = spreadOf(m_spreadShown.value.value_or(0), m_spreadShown.second.value_or(0));
        ++formatted;
    }
    return m_spreadShown.text;
}

const QString &SymbolModel::lowText() const
{
    // The "H:"/"L:" label follows a language switch, not only a new price.
    const MultiLanguage::Value language = Message::instance().language();
    if (m_lowShown.stale || m_lowShown.language != language) {
        m_lowShown.stale = false;
        m_lowShown.language = language;
        m_lowShown.text = dayText(QStringLiteral("trading_l"), m_lowShown.value);
        ++formatted;
    }
    return m_lowShown.text;
}

const QString &SymbolModel::highText() const
{
    // The "H:"/"L:" label follows a language switch, not only a new price.
    const MultiLanguage::Value language = Message::instance().language();
    if (m_highShown.stale || m_highShown.language != language) {
        m_highShown.stale = false;
        m_highShown.language = language;
        m_highShown.text = dayText(QStringLiteral("trading_h"), m_highShown.value);
        ++formatted;
    }
    return m_highShown.text;
}

void SymbolModel::setIsRemoving(bool removing)
{
    // Setting the same state again is silent, so listeners hear one signal per change.
    if (m_isRemoving != removing) {
        m_isRemoving = removing;
        Q_EMIT isRemovingChanged(removing);
        if (m_changes) {
            Q_EMIT m_changes->isRemovingChanged(this, removing);
        }
    }
}

bool SymbolModel::isCollect() const
{
    return m_sym && m_trades && m_trades->favoritesArr().contains(*m_sym);
}

QString SymbolModel::priceDifference() const
{
    return spreadOf(m_ask, m_bid);
}

QString SymbolModel::spreadOf(double ask, double bid) const
{
    // With one side missing, the subtraction would present the other side's whole price as a
    // spread.
    if (ask == 0 || bid == 0) {
        return {};
    }
    return NumberFormat::groupIntegerPart(NumberFormat::fixed((ask - bid) * pow10(shownPipDecimals()), 1));
}

QString SymbolModel::dayText(const QString &key, std::optional<double> price) const
{
    if (!price || *price <= 0) {
        return kDash;
    }
    return Message::text(key) + getPrice(m_digits, *price);
}

double SymbolModel::getBodLimitPriceBySlippage(double slippage, OrderSide side) const
{
    const OrderSide taking = side == OrderSide::buy ? OrderSide::buy : OrderSide::sell;
    // Decimals keep the sum free of binary rounding. With ask 1.10010, 3 pips, 4 pip decimals and
    // 5 digits, a buy is limited at 1.10040. A result of 0 means that no price could be made, so
    // callers must not take it for a limit.
    const std::optional<Decimal> quote =
        Decimal::fromDouble(taking == OrderSide::buy ? m_ask : m_bid, m_digits);
    const std::optional<Decimal> pips = Decimal::fromDouble(slippage);
    if (!quote || !pips) {
        return 0;
    }
    return slippageLimitPrice(*quote, *pips, m_pipDecimals, m_digits, taking).toDouble();
}
