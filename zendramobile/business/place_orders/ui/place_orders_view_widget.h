#pragma once

#include "business/place_orders/place_order_button_disable_type.h"
#include "business/place_orders/place_orders_item_model.h"
#include "ui_kit/widgets/hover_widget.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ConnectedStatusCode;
class SymbolModel;

enum class PlaceOrdersButtonPosition { left, right };
enum class MarketCustomPathMode { placeOrder, trade, chart };

// The look of one tile.
struct PlaceOrderButtonSettingModel
{
    bool canHover = true;
    bool isDisabled = false;
    bool canClick = true;
    QColor hoverColor;
    QColor backgroundColor = Qt::transparent;

    // Back to a plain usable tile with the grey hover of the theme.
    void reverse(bool dark);
    // The emphasised look of the usable tile beside a disabled one.
    void greyLook(bool dark);
    // Applies a disable value to a pair of tiles.
    static void changeSetting(PlaceOrderButtonDisableType type, PlaceOrderButtonSettingModel &left,
                              PlaceOrderButtonSettingModel &right, bool dark);
};

// The clip outline of a tile: a rectangle with a cut-out in the inner top
// corner next to the other tile.
QPainterPath marketCustomPath(MarketCustomPathMode mode, PlaceOrdersButtonPosition position, double w,
                              double h);

// One price tile: the title, the side's price with its pip digits big, and
// the arrow. It repaints on the symbol model's text changes; nothing is
// rebuilt per quote.
class PlaceOrdersButtonWidget : public HoverWidget
{
    Q_OBJECT
public:
    PlaceOrdersButtonWidget(PlaceOrdersButtonPosition position, QString title, double bottomSpace,
                            MarketCustomPathMode mode, QWidget *parent = nullptr);

    void setSymbolModel(const std::shared_ptr<SymbolModel> &model);
    void setSetting(const PlaceOrderButtonSettingModel &setting);
    const PlaceOrderButtonSettingModel &setting() const { return m_setting; }
    QString priceText() const;
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    bool canPress() const { return m_setting.canClick && !m_setting.isDisabled; }
    // Frozen prices (the connection is lost): the price in the theme's
    // disabled colour and no arrow, until the quotes flow again.
    void setPricesStale(bool stale);
    bool pricesStale() const { return m_stale; }
    // The colour the price is painted in.
    QColor priceColor() const;
    // The arrow image painted beside the price; empty when none is.
    QString arrowIcon() const;

protected:
    bool tapEnabled() const override { return canPress(); }
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    PlaceOrdersButtonPosition m_position;
    QString m_title;
    double m_bottomSpace;
    MarketCustomPathMode m_mode;
    std::shared_ptr<SymbolModel> m_model;
    PlaceOrderButtonSettingModel m_setting;
    bool m_stale = false;
};

// One price tile of the compact look of the chart's buy and sell strip:
// smaller title and price, a 14-px arrow, always usable, filled with the
// page background and with the hover colour under the pointer.
class PlaceOrdersButtonWidgetForChart : public PlaceOrdersButtonWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 74;
    static constexpr double kDefaultStripWidth = 236;

    PlaceOrdersButtonWidgetForChart(PlaceOrdersButtonPosition position, QString title,
                                    QWidget *parent = nullptr);

    // The fonts of the price row: the small parts and the raised digit, and the big pip digits.
    static QFont smallFont(const QFont &base);
    static QFont bigFont(const QFont &base);
    // The width of a strip of two chart tiles for these price texts: twice the
    // larger tile width, or 236 while either text is still "--".
    static double stripWidth(const QString &askText, const QString &bidText, const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;
};

struct PlaceOrdersViewArgs
{
    PlaceOrderButtonDisableType disableType = PlaceOrderButtonDisableType::na;
    MarketCustomPathMode pathMode = MarketCustomPathMode::placeOrder;
    bool showSpread = false;
    bool showDivider = false;
    bool buySellTitles = true;
    double bottomPadding = 10;
    std::function<void(TradingType)> onTap;
    std::optional<QColor> backgroundColor;
    // The session's trading connection: while it is lost the prices show
    // stale. None: always live (a pair that shows no live quote).
    const ConnectedStatusCode *connection = nullptr;
};

// The SELL/BUY pair of price tiles of one symbol, SELL always on the left.
// It reports a press as the side; the owner decides what follows.
class PlaceOrdersViewWidget : public QWidget
{
    Q_OBJECT
public:
    PlaceOrdersViewWidget(std::shared_ptr<SymbolModel> model, PlaceOrdersViewArgs args,
                          QWidget *parent = nullptr);
    ~PlaceOrdersViewWidget() override;

    void setSymbolModel(std::shared_ptr<SymbolModel> model);
    void setDisableType(PlaceOrderButtonDisableType type);
    PlaceOrderButtonDisableType disableType() const { return m_args.disableType; }
    PlaceOrdersButtonWidget *leftTile() const { return m_left; }
    PlaceOrdersButtonWidget *rightTile() const { return m_right; }
    QString spreadText() const;
    // Whether the two prices show stale (the connection is lost).
    bool pricesStale() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySettings(bool force);
    // The two titles in the language on show.
    void retitle();
    void refreshSpread();
    void applyThemeColors();
    void applyStale();

    std::shared_ptr<SymbolModel> m_model;
    PlaceOrdersViewArgs m_args;
    PlaceOrderButtonDisableType m_applied = PlaceOrderButtonDisableType::na;
    PlaceOrderButtonSettingModel m_leftSet;
    PlaceOrderButtonSettingModel m_rightSet;
    PlaceOrdersButtonWidget *m_left = nullptr;
    PlaceOrdersButtonWidget *m_right = nullptr;
    class QLabel *m_spread = nullptr;
    QWidget *m_divider = nullptr;
    QMetaObject::Connection m_quotes;
};
