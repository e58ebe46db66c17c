// The order-entry views offscreen: the lots editor's input rules, the price
// steppers, the price tiles' split, the side the stop-loss and take-profit
// imply, the place buttons' enablement, the options, and the panel's tabs,
// heights, frame flash, right-to-left layout and Tab order.
#include "app/global/app_configs.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/place_orders_view_model.h"
#include "business/place_orders/ui/lots_input_formatters.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"
#include "business/place_orders/ui/order_sl_tp_done_widget.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/place_orders/ui/price_tile.h"
#include "business/shell/session_context.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "support/tab_walk.h"
#include "support/test_decimal.h"
#include "support/test_env.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/focus_order.h"
#include "ui_kit/widgets/system_utils.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <optional>

namespace {

// The key putEurUsd() stores its model under and the symbol the views are first opened with. Cases
// that need a second instrument insert it into the same map under its own name.
const QString kSymbol = QStringLiteral("EURUSD");

TextEditingValue at(const QString &text, int caret)
{
    return TextEditingValue::caretAt(text, caret);
}

// Places the caret behind the last character, where it stands after ordinary typing. The formatter
// cases pass their old text this way, so a refused key is expected to give back the old text with
// the caret at its end.
TextEditingValue atEnd(const QString &text)
{
    return at(text, int(text.size()));
}

// EURUSD with 5 digits and pips at the 4th, bid 1.10000 and ask 1.10010.
SymbolModelPtr putEurUsd(SymbolMap &symbols, const AppConfigs &configs, const Session &session,
                         double bid = 1.10000, double ask = 1.10010)
{
    auto symbol = std::make_shared<Symbol>();
    symbol->sym = kSymbol;
    symbol->secType = SecurityType::FOR;
    symbol->baseCCY = QStringLiteral("EUR");
    symbol->termCCY = QStringLiteral("USD");
    // Five digits with the pip at the 4th make one pip 0.0001. The expected steps below rest on
    // this: an ask of 1.10005 stepped up once reads 1.10015.
    symbol->dec = 5;
    symbol->pip = 4;
    symbol->lotSize = 100000;
    symbol->minQty = 1000;
    symbol->maxQty = 10000000;
    symbol->qtyDec = 0;
    symbol->bid = bid;
    symbol->ask = ask;
    SymbolModelPtr model = SymbolModel::fromSym(symbol, configs, session);
    // The quote is set on the model as well as on the record above, because the views are handed
    // the model out of the map.
    model->setBid(bid);
    model->setAsk(ask);
    // init() has already stored a model under this key. A case that calls this function again with
    // other prices must do so before it makes its widget, so that the widget starts from the new
    // quote.
    symbols.insert(kSymbol, model);
    return model;
}

// The steppers take one tap per 500 ms by the application clock: a manual
// clock for the test, moved past that guard instead of waiting for it.
class ClickGuardClock
{
public:
    // AppClock is given the address of a member, so this object has to stay alive for as long as
    // the clock is installed. Declare it in the case that taps, not as a temporary.
    ClickGuardClock() { AppClock::install(&m_clock); }
    ~ClickGuardClock()
    {
        // The guard remembers manual times; later tests start from none.
        SystemUtils::resetForTest();
        // A destructor's body runs before the members are destroyed, so the application clock lets
        // go of m_clock while it still exists.
        AppClock::install(nullptr);
    }
    // Moves 20 ms beyond the 500 ms guard, so the next tap counts. Two taps with no pass() between
    // them happen at the same manual time, and the second one is ignored; the stop-loss case uses
    // that on purpose.
    void pass() { m_clock.advance(520); }

private:
    ManualClock m_clock{QDateTime::currentMSecsSinceEpoch()};
};

} // namespace

// The cases build real widgets on state of two lifetimes. init() makes the preferences and the
// symbol map anew, while the configuration, the store and the session last for the whole run. A
// case that changes the session, such as its execution mode, therefore sets it back before it
// ends. The widgets write into shared item models, and the cases read the results from those items
// as well as from the fields.
class TestOrderEntryViews : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    // The preferences store (never opened) and the signed-in state, kept for
    // the whole run as the views and the cases share them.
    SpUtils m_store;
    // Members are built in the order they are declared, so m_store has to stand above this line
    // and m_session above the HTTP client that takes it.
    Session m_session{m_store};

    // The HTTP client the code under test is handed.
    HttpUtils m_http{m_session};

    // The signed-in account's preferences, made fresh for each test and handed
    // to the features through the context.
    std::optional<SettingsDataManager> m_accountSettings;
    // The symbol map of each test, handed to the views through the context
    // and its order-request slot.
    std::unique_ptr<SymbolMap> m_symbols;
    // The views made here are handed this one, as the registrations hand the session's.
    SessionContext m_context;

    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    // Qt Test runs this before every test function, and before every row of a data-driven one, so
    // the quote and the preferences a row sees never come from the row before it.
    void init()
    {
        m_context.http = &m_http;
        m_context.session = &m_session;
        m_context.preferencesStore = &m_store;
        m_context.configs = &m_configs;
        // emplace() destroys the last test's preferences, builds new ones and returns a reference
        // to them, whose address goes into the context. The configuration and the session are read
        // back through the context, so both must be set above.
        m_context.accountSettings = &m_accountSettings.emplace(*m_context.configs, *m_context.session);
        CurrentTheme::instance().show(true);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        m_configs.serverVersion = 0;
        m_session.setSvrAddress(QStringLiteral("sim.example"));
        // With an increment of 1 a step of the price rows is one pip, which the expected prices of
        // the stepping cases count on.
        m_accountSettings->priceIncrement = 1;
        m_symbols = std::make_unique<SymbolMap>();
        // The assignment above has just freed the previous map, so the raw pointer in the context
        // must be renewed at once, and the order-request slot is given the new map as well.
        m_context.symbols = m_symbols.get();
        m_context.orderRequests.setSymbols(*m_symbols);
        // Gives the cases that don't set their own quote a bid of 1.10000 and an ask of 1.10010.
        putEurUsd(*m_symbols, m_configs, m_session);
    }

    // Qt Test pairs this with decimalFormatter() by the _data suffix and runs that function once
    // per row. The columns hold the text before the key, the text with the key in it, and what the
    // formatter should leave.
    void decimalFormatter_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caret");
        // A point typed first gets a zero in front, so the text stays a number; the caret moves
        // from 1 to 2 to stay behind the point.
        QTest::newRow("lone point") << 2 << ""
                                    << "."
                                    << "0." << 2;
        QTest::newRow("second decimal") << 2 << "1.2"
                                        << "1.23"
                                        << "1.23" << 4;
        // A refused key brings back the old text whole instead of a cut version of the new one:
        // "1.234" returns to "1.23" with the caret at 4.
        QTest::newRow("third decimal refused") << 2 << "1.23"
                                               << "1.234"
                                               << "1.23" << 4;
        QTest::newRow("two points refused") << 2 << "1.2"
                                            << "1.2."
                                            << "1.2" << 3;
        QTest::newRow("whole number") << 0 << "12"
                                      << "123"
                                      << "123" << 3;
    }

    void decimalFormatter()
    {
        QFETCH(int, decimals);
        QFETCH(QString, old);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, caret);
        // The formatter sees the old and the proposed value together, which is what lets it fall
        // back to the old one. Both carets are at the end here; the thousands rows below also
        // place it inside the text.
        const TextEditingValue result =
            DecimalTextInputFormatter(decimals).formatEditUpdate(atEnd(old), atEnd(typed));
        QCOMPARE(result.text, kept);
        QCOMPARE(result.selectionExtent, caret);
    }

    void thousandsFormatter_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("typedCaret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caret");
        // The caret stands behind the typed k at 4 and is moved back to 3, in front of the suffix,
        // so that the next digit extends the number instead of landing after the K.
        QTest::newRow("suffix upper-cased, caret before it") << "100"
                                                             << "100k" << 4 << "100K" << 3;
        // This continues the row above: a 0 typed before the K gives "1000K" with the caret at 4.
        // Grouping puts one comma to the left of the caret, so it moves on to 5.
        QTest::newRow("digit before the suffix groups") << "100K"
                                                        << "1000K" << 4 << "1,000K" << 5;
        QTest::newRow("second suffix refused") << "100K"
                                               << "100Km" << 5 << "100K" << 4;
        QTest::newRow("typing after the suffix refused") << "100K"
                                                         << "100K1" << 5 << "100K" << 4;
        // Two commas come in to the left of the caret, so 7 becomes 9. Without this shift the next
        // digit would land inside the number.
        QTest::newRow("grouping") << "123456"
                                  << "1234567" << 7 << "1,234,567" << 9;
        QTest::newRow("fraction kept") << "1,234"
                                       << "1,234.5" << 7 << "1,234.5" << 7;
        // "00" is brought back to a single zero and the caret is pulled in from 2 to 1, as it may
        // not lie beyond the shorter text.
        QTest::newRow("leading zeros dropped") << "0"
                                               << "00" << 2 << "0" << 1;
    }

    void thousandsFormatter()
    {
        QFETCH(QString, old);
        QFETCH(QString, typed);
        QFETCH(int, typedCaret);
        QFETCH(QString, kept);
        QFETCH(int, caret);
        const TextEditingValue result =
            ThousandsFormatter().formatEditUpdate(atEnd(old), at(typed, typedCaret));
        QCOMPARE(result.text, kept);
        QCOMPARE(result.selectionExtent, caret);
    }

    void lengthLimitCountsDigitsOnly()
    {
        // With a limit of 7, "1,234,567" passes although it has 9 characters, since the commas
        // don't count. "12,345,678" has 8 digits, so the old text stays.
        const LotsLengthLimitingTextInputFormatter limit(7);
        QCOMPARE(limit.formatEditUpdate(atEnd("123,456"), atEnd("1,234,567")).text,
                 QStringLiteral("1,234,567"));
        QCOMPARE(limit.formatEditUpdate(atEnd("1,234,567"), atEnd("12,345,678")).text,
                 QStringLiteral("1,234,567"));
        // A limit of -1 switches the check off: twelve digits typed after one are taken as they
        // are.
        QCOMPARE(
            LotsLengthLimitingTextInputFormatter(-1).formatEditUpdate(atEnd("1"), atEnd("123456789012")).text,
            QStringLiteral("123456789012"));
    }

    void readingTheLotsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::newRow("plain") << "1,000" << 1000.0 << "";
        // The reader keeps number and unit apart: "10k" reads as 10 with the unit K, not as
        // 10,000. Whoever uses the value has to apply the unit. The unit comes back in upper case
        // however it was typed.
        QTest::newRow("K") << "10k" << 10.0 << "K";
        QTest::newRow("M with fraction") << "1.5M" << 1.5 << "M";
    }

    void readingTheLotsText()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, unit);
        const LotsTextReading reading = LotsTextReading::read(text);
        QVERIFY(reading.value.has_value());
        QCOMPARE(*reading.value, value);
        QCOMPARE(reading.unit, unit);
        // A suffix without digits has no value at all, which is why the value is optional: an
        // empty amount must not be taken for zero.
        QVERIFY(!LotsTextReading::read(QStringLiteral("K")).value.has_value());
    }

    // Typing by quantity into the real field: the rules run on every key.
    void typingIntoTheLotsEditorByQuantity()
    {
        QLineEdit field;
        // The first argument picks the rules: false for typing by quantity, with grouping and a K
        // or M suffix, true for typing by lots. The second is the number of decimals the lots may
        // have.
        TextInputFormatter::attach(&field, lotsEditorFormatters(false, 2, 10));
        field.show();
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("100k"));
        QCOMPARE(field.text(), QStringLiteral("100K"));
        QCOMPARE(field.cursorPosition(), 3);
        // The caret was left before the K, so this digit goes into the number: "1000K" is grouped
        // to "1,000K".
        QTest::keyClicks(&field, QStringLiteral("0"));
        QCOMPARE(field.text(), QStringLiteral("1,000K"));
        // The caret is still in front of the K, so the m would make "1,000mK". A second suffix is
        // refused and the text stays.
        QTest::keyClicks(&field, QStringLiteral("m"));
        QCOMPARE(field.text(), QStringLiteral("1,000K"));

        QLineEdit lots;
        TextInputFormatter::attach(&lots, lotsEditorFormatters(true, 2, 10));
        // By lots, the point becomes "0.", the 1 and the 2 are taken, the 3 is refused as a third
        // decimal, and the k is refused because lots carry no suffix.
        QTest::keyClicks(&lots, QStringLiteral(".123k"));
        QCOMPARE(lots.text(), QStringLiteral("0.12"));
        QLineEdit whole;
        TextInputFormatter::attach(&whole, lotsEditorFormatters(true, 0, 10));
        // With no decimals allowed the point alone is refused and the digits around it join up, so
        // "1.5" typed key by key ends as "15".
        QTest::keyClicks(&whole, QStringLiteral("1.5"));
        QCOMPARE(whole.text(), QStringLiteral("15"));
    }

    // The editor writes what is typed into its model; leaving the field
    // drops a trailing point.
    void lotsEditorWritesItsModel()
    {
        const SymbolModelPtr model = m_symbols->value(kSymbol);
        auto editorModel = LotsQtyEditorDataModel::fromSym(*model->symbol(), *m_accountSettings, m_session);
        LotsEditorArgs args;
        // The widget gets a bare pointer while editorModel keeps the ownership. The window that
        // owns the editor is declared later, so it is destroyed first and the editor never
        // outlives its model.
        args.model = editorModel.get();
        args.symbol = model->symbol();
        QStringList changes;
        int done = 0;
        args.onChanged = [&changes](const QString &text) {
            changes.append(text);
        };
        args.onEditDone = [&done] {
            ++done;
        };
        QWidget window;
        auto *editor = new LotsEditorCommonWidget(*m_accountSettings, m_session, args, &window);
        // A second field gives the focus somewhere to go. The end of an edit is noticed when the
        // editor loses the focus, so the case needs another widget that can take it.
        auto *other = new QLineEdit(&window);
        other->move(0, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        editor->field()->clear();
        editor->field()->setFocus();
        QTest::keyClicks(editor->field(), QStringLiteral("2."));
        // A half-typed "2." already counts as 2 in the model, while the callback gets the text
        // exactly as it stands in the field, point included.
        QCOMPARE(editorModel->input, std::optional<double>(2));
        QCOMPARE(changes.last(), QStringLiteral("2."));
        // Moving the focus away ends the edit: the trailing point goes and onEditDone is called
        // once. Nothing was reported as done while the keys came in.
        other->setFocus();
        QCOMPARE(editor->field()->text(), QStringLiteral("2"));
        QCOMPARE(done, 1);
        editor->field()->setFocus();
        editor->field()->selectAll();
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
        // An emptied field leaves the model without an input instead of with 0, so "nothing
        // entered" can be told apart from a typed zero.
        QVERIFY(!editorModel->input.has_value());
    }

    // The field writes every digit it takes, grouped without the focus; a
    // value with more decimals than the field (no trader can type them) is
    // written in full, never rounded away.
    void stepperWritesItsDigitsGroupsAndRefuses()
    {
        // The last argument asks for grouping; the decimals are filled up to the given 5 either
        // way.
        QCOMPARE(StepperOperateWidget::priceText(dec("1234.5"), 5, true), QStringLiteral("1,234.50000"));
        QCOMPARE(StepperOperateWidget::priceText(dec("1234.5"), 5, false), QStringLiteral("1234.50000"));
        // A default-made Decimal stands for no price and gives an empty text, not "0.00000".
        QCOMPARE(StepperOperateWidget::priceText(Decimal(), 5, true), QString());
        // Six decimals are asked to fit into five. The text keeps all six, because rounding to
        // 1.10015 would show a price other than the one held.
        QCOMPARE(StepperOperateWidget::priceText(dec("1.100151"), 5, true), QStringLiteral("1.100151"));

        StepperOperateArgs args;
        args.interDecimal = 5;
        args.interGapValue = dec("0.0001");
        // The entries are optional because the stepper also reports the loss of a price: an
        // emptied field comes through as nullopt.
        QList<std::optional<Decimal>> reported;
        args.onValueChanged = [&reported](const std::optional<Decimal> &value) {
            reported.append(value);
        };
        QWidget window;
        auto *stepper = new StepperOperateWidget(args, &window);
        auto *other = new QLineEdit(&window);
        other->move(0, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        stepper->field()->setFocus();
        // Five decimals fit, so the 7 is refused when it is typed. The field ends at 1.23456; it
        // is cut, not rounded up to 1.23457.
        QTest::keyClicks(stepper->field(), QStringLiteral("1.234567"));
        QCOMPARE(stepper->field()->text(), QStringLiteral("1.23456"));
        QCOMPARE(reported.last(), std::optional(dec("1.23456")));
        stepper->field()->clear();
        // The x, the comma and the second point are refused one by one while the digits go on,
        // which leaves 123.45. Grouping commas are written by the field itself, never typed.
        QTest::keyClicks(stepper->field(), QStringLiteral("1x2,3.4.5"));
        QCOMPARE(stepper->field()->text(), QStringLiteral("123.45"));
        stepper->field()->clear();
        QTest::keyClicks(stepper->field(), QStringLiteral("1234.5"));
        QCOMPARE(stepper->field()->text(), QStringLiteral("1234.5"));
        QCOMPARE(reported.last(), std::optional(dec("1234.50000")));
        // Without the focus the text is filled up to five decimals and grouped, but the value
        // stays equal to 1234.5. When the focus comes back the commas go, so editing works on
        // plain digits.
        other->setFocus();
        QCOMPARE(stepper->field()->text(), QStringLiteral("1,234.50000"));
        QCOMPARE(stepper->value(), std::optional(dec("1234.5")));
        stepper->field()->setFocus();
        QCOMPARE(stepper->field()->text(), QStringLiteral("1234.50000"));

        // Minus below zero empties the field and reports no price.
        stepper->field()->setText(QStringLiteral("0.00005"));
        ClickGuardClock clickGuard;
        clickGuard.pass();
        // Setting the text above may itself have been reported, so the list is emptied to leave
        // just what the tap causes.
        reported.clear();
        // False is the minus side. 0.00005 less the gap of 0.0001 would be -0.00005, so the field
        // is emptied and nullopt reported instead of a negative price.
        stepper->onStepperTap(false);
        QCOMPARE(stepper->field()->text(), QString());
        QCOMPARE(reported, QList<std::optional<Decimal>>{std::nullopt});
    }

    // Mended: the price rows took their typing rules once with 5 decimals,
    // before the symbol's digits were known, and the focus-out text was
    // rounded while the field's item kept the unrounded number. Now a row
    // takes exactly the symbol's digits and its item holds what it shows.
    void priceRowsTakeTheSymbolsDigits_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("held");
        // The 5 is refused as it is typed, so the price is 1900.12; rounding afterwards would have
        // made it 1900.13. The shown text is grouped and the held one is not.
        QTest::addRow("2 digits refuse a third decimal") << 2 << "1900.125"
                                                         << "1,900.12"
                                                         << "1900.12";
        QTest::addRow("2 digits, one typed, shown with both") << 2 << "1900.1"
                                                              << "1,900.10"
                                                              << "1900.10";
        // With 0 digits the point is refused but the 5 after it is taken, so the price is 125 and
        // not 12.
        QTest::addRow("0 digits take no point") << 0 << "12.5"
                                                << "125"
                                                << "125";
        QTest::addRow("6 digits take the sixth") << 6 << "0.123456"
                                                 << "0.123456"
                                                 << "0.123456";
        QTest::addRow("3 digits") << 3 << "151.2345"
                                  << "151.234"
                                  << "151.234";
    }

    void priceRowsTakeTheSymbolsDigits()
    {
        QFETCH(int, digits);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, held);
        auto symbol = std::make_shared<Symbol>();
        symbol->sym = QStringLiteral("TEST");
        symbol->dec = digits;
        // Puts the pip one place before the last digit, as in putEurUsd(), and stops at 0 so that
        // the row with 0 digits doesn't get a pip of -1.
        symbol->pip = std::max(digits - 1, 0);
        m_symbols->insert(symbol->sym, SymbolModel::fromSym(symbol, m_configs, m_session));
        // The item is shared with the row: the row writes the price into it, and the case reads it
        // from here without asking the widget.
        auto item = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::limitPrice);
        QWidget window;
        auto *row = new StepperOperateRowWidget(*m_accountSettings,
                                                {.title = QStringLiteral("Limit"),
                                                 .symbol = symbol->sym,
                                                 .symbols = m_symbols.get(),
                                                 .itemModel = item,
                                                 .styleType = StepperOperateStyleType::enable},
                                                &window);
        auto *other = new QLineEdit(&window);
        other->move(0, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        row->stepper()->field()->setFocus();
        QTest::keyClicks(row->stepper()->field(), typed);
        // The filled-up, grouped text is written when the field loses the focus, so the comparison
        // below has to come after this.
        other->setFocus();
        QCOMPARE(row->stepper()->field()->text(), shown);
        QCOMPARE(item->text(), std::optional<QString>(held));
    }

    // Mended: a row moved to another symbol kept the old symbol's rules.
    void priceRowFollowsANewSymbolsDigits()
    {
        auto gold = std::make_shared<Symbol>();
        gold->sym = QStringLiteral("XAUUSD");
        gold->dec = 2;
        gold->pip = 1;
        m_symbols->insert(gold->sym, SymbolModel::fromSym(gold, m_configs, m_session));
        auto item = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::stopPrice);
        QWidget window;
        auto *row = new StepperOperateRowWidget(*m_accountSettings,
                                                {.title = QStringLiteral("Stop"),
                                                 .symbol = kSymbol,
                                                 .symbols = m_symbols.get(),
                                                 .itemModel = item},
                                                &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The given price goes into the field and the item in one call, already with the new
        // symbol's two digits: 2350.1 reads 2,350.10 and is held as 2350.10.
        row->resetForSymbol(gold->sym, dec("2350.1"));
        QCOMPARE(row->stepper()->field()->text(), QStringLiteral("2,350.10"));
        QCOMPARE(item->text(), std::optional<QString>(QStringLiteral("2350.10")));
        row->stepper()->field()->setFocus();
        row->stepper()->field()->selectAll();
        QTest::keyClick(row->stepper()->field(), Qt::Key_Backspace);
        // Shows that the typing rules changed too, not just the text: under EURUSD's five digits
        // the 7 would be taken and the field would read 2351.257.
        QTest::keyClicks(row->stepper()->field(), QStringLiteral("2351.257"));
        QCOMPARE(row->stepper()->field()->text(), QStringLiteral("2351.25"));
        QCOMPARE(item->text(), std::optional<QString>(QStringLiteral("2351.25")));
    }

    // Mended: the slippage field kept its value with one decimal (0.05
    // went out as 0.1). It keeps two, groups thousands while it has no
    // focus, and does not hold the focus once it is made.
    void slippageFieldKeepsWhatIsTyped()
    {
        OrderLotAndSlippageArgs args;
        args.symbol = kSymbol;
        args.symbols = m_symbols.get();
        // The items are shared pointers, so what the row writes can be read through args even if
        // the row keeps its own copy of args.
        args.quantityItem = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity);
        args.slippageItem = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::slippage);
        QWidget window;
        auto *row = new OrderLotAndSlippageWidget(m_configs, *m_accountSettings, m_session, args, &window);
        auto *other = new QLineEdit(&window);
        other->move(0, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets events queued by the showing run first, so that a focus taken late would be seen by
        // the check below.
        QCoreApplication::processEvents();
        QVERIFY(!row->slippageField()->hasFocus());
        QLineEdit *field = row->slippageField();
        // Typed text beside the text the item must hold. 0.05 and 0.04 need the second decimal to
        // survive, and 1.257 loses its third to the typing rule, with no rounding to 1.26.
        for (const auto &[typed, held] :
             {std::pair{"0.05", "0.05"}, {"0.04", "0.04"}, {"1.25", "1.25"}, {"1.257", "1.25"}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, QString::fromLatin1(typed));
            QCOMPARE(args.slippageItem->text(), std::optional<QString>(QString::fromLatin1(held)));
        }
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("1234.5"));
        QCOMPARE(field->text(), QStringLiteral("1234.5"));
        other->setFocus();
        // Unlike the price rows, the field does not fill up decimals: 1234.5 is grouped to 1,234.5
        // and keeps its one decimal.
        QCOMPARE(field->text(), QStringLiteral("1,234.5"));
        QCOMPARE(args.slippageItem->text(), std::optional<QString>(QStringLiteral("1234.5")));
        field->setFocus();
        QCOMPARE(field->text(), QStringLiteral("1234.5"));
        // Emptied: at market again.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // No number in the item is what stands for "at market". A stored 0 would be a slippage
        // limit of zero instead.
        QVERIFY(!args.slippageItem->number);
    }

    // Mended: read-only lots (the MT gateway's limit and stop modify forms)
    // were printed with one decimal, so 0.01 lots read "0.0 Lot".
    void readOnlyLotsReadAsTheLotsEditorWritesThem()
    {
        // Makes the read-only quantity show in lots for this case; it is taken back at the end.
        m_accountSettings->lotTradingText = QStringLiteral("1");
        OrderLotAndSlippageArgs args;
        args.symbol = kSymbol;
        args.symbols = m_symbols.get();
        args.quantityItem = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity);
        args.quantityItem->number = dec("0.01");
        args.readOnlyLots = true;
        OrderLotAndSlippageWidget row(m_configs, *m_accountSettings, m_session, args);
        QLabel *lots = row.findChild<QLabel *>(QStringLiteral("readOnlyLots"));
        QVERIFY(lots);
        // Both decimals of 0.01 must show. The unit follows the amount: "Lot" here and "Lots" for
        // 1,234.5 below.
        QCOMPARE(lots->text(), QStringLiteral("0.01  Lot"));
        args.quantityItem->number = dec("1234.5");
        OrderLotAndSlippageWidget many(m_configs, *m_accountSettings, m_session, args);
        QCOMPARE(many.findChild<QLabel *>(QStringLiteral("readOnlyLots"))->text(),
                 QStringLiteral("1,234.5  Lots"));
        m_accountSettings->lotTradingText.reset();
    }

    // Mended: the Threshold tab made after a change of symbol proposed the
    // first symbol's bounds (EURUSD's 1.1 for USDJPY at 150).
    void thresholdTabMadeAfterASymbolChangeHasItsBounds()
    {
        // The Threshold tab is the fourth one, index 3, and exists in position mode; ticket mode
        // has three tabs. The session outlives the case, so the last line sets the mode back.
        m_session.setExecutionMode(QStringLiteral("position"));
        auto yen = std::make_shared<Symbol>();
        yen->sym = QStringLiteral("USDJPY");
        yen->secType = SecurityType::FOR;
        yen->dec = 3;
        yen->pip = 2;
        yen->lotSize = 100000;
        yen->minQty = 1000;
        SymbolModelPtr model = SymbolModel::fromSym(yen, m_configs, m_session);
        model->setBid(150.000);
        model->setAsk(150.020);
        m_symbols->insert(yen->sym, model);
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        // The order matters: the symbol changes before the Threshold tab is first selected, so its
        // form is made when the panel has already left EURUSD.
        panel.onSymbolChanged(yen->sym);
        panel.selectTab(3);
        PlaceOrderFormWidget *threshold = panel.form(3);
        QVERIFY(threshold);
        // With the pip at the 2nd of 3 digits a step is 0.010. The upper bound is the ask plus one
        // step, 150.020 + 0.010 = 150.030, and the lower the bid less one, 150.000 - 0.010 =
        // 149.990.
        QCOMPARE(threshold->item(PlaceOrdersItemType::upperBound)->text(),
                 std::optional<QString>(QStringLiteral("150.030")));
        QCOMPARE(threshold->item(PlaceOrdersItemType::lowerBound)->text(),
                 std::optional<QString>(QStringLiteral("149.990")));
        QCOMPARE(threshold->priceRow()->stepper()->field()->text(), QStringLiteral("150.030"));
        m_session.setExecutionMode(QStringLiteral("ticket"));
    }

    // The row of a stop loss: inert until its radio is chosen, then steps
    // from the ask by one pip; a second click within 500 ms is ignored, and
    // the radio gives back the last value.
    void stopLossRowStepsFromTheAsk()
    {
        putEurUsd(*m_symbols, m_configs, m_session, 1.09995, 1.10005);
        auto item = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::sl);
        int changes = 0;
        StepperOperateRowArgs args;
        args.title = QStringLiteral("SL");
        args.symbol = kSymbol;
        args.symbols = m_symbols.get();
        args.itemModel = item;
        args.showRadio = true;
        args.onChanged = [&changes](const PlaceOrdersItemPtr &) {
            ++changes;
        };
        // Declared before the row, so the manual clock is in place when the row is made and is
        // taken out only after the row is gone.
        ClickGuardClock clickGuard;
        StepperOperateRowWidget row(*m_accountSettings, args);
        clickGuard.pass();
        // The guard has been passed, so it is the unselected radio alone that keeps this tap from
        // having an effect.
        row.stepper()->onStepperTap(true);
        QCOMPARE(row.stepper()->field()->text(), QString());
        QVERIFY(!item->number.has_value());

        // The mark is a check box named by the row's title, its mark read as it is.
        QWidget *mark = row.findChild<QWidget *>(QStringLiteral("stepperRadio"));
        QVERIFY(mark);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(mark);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("SL"));
        QVERIFY(box->state().checkable && !box->state().checked);
        row.toggleRadio();
        // The same accessibility interface is asked again without being fetched anew, so it has to
        // read the live state of the mark and not a copy from when it was made.
        QVERIFY(box->state().checked);
        QCOMPARE(row.stepper()->styleType(), StepperOperateStyleType::enable);
        clickGuard.pass();
        row.stepper()->onStepperTap(true);
        // The field was empty, so the tap starts from the ask: 1.10005 + 0.00010 = 1.10015.
        QCOMPARE(row.stepper()->field()->text(), QStringLiteral("1.10015"));
        QCOMPARE(item->text(), std::optional<QString>(QStringLiteral("1.10015")));
        // The clock has not moved since the last tap, so this one falls within the guard. If it
        // counted, the field would read 1.10025.
        row.stepper()->onStepperTap(true);
        QCOMPARE(row.stepper()->field()->text(), QStringLiteral("1.10015"));

        // Clearing the radio takes the price out of the item, so a stop loss that is switched off
        // is not held there. The row itself remembers the price and puts it back when the radio is
        // chosen again.
        row.toggleRadio();
        QVERIFY(!item->number.has_value());
        row.toggleRadio();
        QCOMPARE(item->text(), std::optional<QString>(QStringLiteral("1.10015")));
        // The step, the clearing and the restoring each change the item, so at least three reports
        // are due. The exact number is left open.
        QVERIFY(changes >= 3);

        // After a symbol change the radio row is empty and unselected.
        row.resetForSymbol(kSymbol, std::nullopt);
        QVERIFY(!row.radioSelected());
        QVERIFY(!item->number.has_value());
        QCOMPARE(row.stepper()->field()->text(), QString());
    }

    // The bound's starting price is already one pip above the ask, 1.10015, and the tap adds
    // another, giving 1.10025. A stop-loss row with the same quote gives 1.10015. Without a radio
    // the row takes taps from the start.
    void upperBoundStartsOneStepAboveTheAsk()
    {
        putEurUsd(*m_symbols, m_configs, m_session, 1.09995, 1.10005);
        auto item = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::upperBound);
        StepperOperateRowArgs args;
        args.symbol = kSymbol;
        args.symbols = m_symbols.get();
        args.itemModel = item;
        ClickGuardClock clickGuard;
        StepperOperateRowWidget row(*m_accountSettings, args);
        clickGuard.pass();
        row.stepper()->onStepperTap(true);
        QCOMPARE(row.stepper()->field()->text(), QStringLiteral("1.10025"));
    }

    // Rows for the split of a price into four parts. Reading from the right, the last digit is the
    // pip and the two before it are the big part; what lies between the point and the big part is
    // the second, and the rest with the point is the first.
    void priceItems_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("5 digits") << "1.23456" << QStringList{"1.", "23", "45", "6"};
        // Two decimals are too few for a full big part: it gets the 5 alone and does not reach
        // across the point into the whole number.
        QTest::newRow("grouped 2 digits") << "1,234.56" << QStringList{"1,234.", "", "5", "6"};
        QTest::newRow("3 digits") << "105.123" << QStringList{"105.", "", "12", "3"};
        // Without a point the digits are still taken from the right: 5, then 34, then 12.
        QTest::newRow("no point") << "12345" << QStringList{"12", "", "34", "5"};
        // The dashes shown when there is no quote go through the same split and must not fail on
        // so short a text.
        QTest::newRow("no quote") << "--" << QStringList{"-", "", "-", ""};
    }

    void priceItems()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, parts);
        const PriceTextParts split = PriceTile::priceItems(price);
        // Each part is optional and an absent one is compared as an empty text, so the rows don't
        // tell the two apart.
        QCOMPARE(split.first.value_or(QString()), parts.at(0));
        QCOMPARE(split.second.value_or(QString()), parts.at(1));
        QCOMPARE(split.big.value_or(QString()), parts.at(2));
        QCOMPARE(split.pip.value_or(QString()), parts.at(3));
        // The width has a lower limit of 118 whatever the text, so even "--" does not let a tile
        // shrink below it.
        QVERIFY(PriceTile::priceTextWidth(price, QFont(), QFont()) >= 118);
    }

    // Rows around a bid of 1.1000 and an ask of 1.1002, with 0 for a price that is not set. The
    // buttons column names what is disabled: left is the SELL side, so a price that implies a buy
    // gives left.
    void slTpSide_data()
    {
        QTest::addColumn<double>("sl");
        QTest::addColumn<double>("tp");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("side"); // -1: unchanged
        using D = PlaceOrderButtonDisableType;
        QTest::newRow("sl below bid: buy") << 1.0990 << 0.0 << int(D::left) << int(OrderSide::buy);
        QTest::newRow("sl above ask: sell") << 1.1010 << 0.0 << int(D::right) << int(OrderSide::sell);
        // 1.1001 lies between bid and ask, so it is neither below the bid for a buy nor above the
        // ask for a sell, and both buttons are disabled.
        QTest::newRow("sl inside the spread") << 1.1001 << 0.0 << int(D::all) << int(OrderSide::na);
        QTest::newRow("both for a buy") << 1.0990 << 1.1010 << int(D::left) << int(OrderSide::buy);
        QTest::newRow("both for a sell") << 1.1010 << 1.0990 << int(D::right) << int(OrderSide::sell);
        // The stop loss at 1.0990 fits a buy, but the take profit at 1.0980 fits a sell. The two
        // contradict each other, so both buttons go and no side is returned; this differs from na,
        // which is a returned side.
        QTest::newRow("both wrong") << 1.0990 << 1.0980 << int(D::all) << -1;
        QTest::newRow("neither") << 0.0 << 0.0 << int(D::na) << int(OrderSide::na);
        QTest::newRow("tp above ask: buy") << 0.0 << 1.1010 << int(D::left) << int(OrderSide::buy);
    }

    void slTpSide()
    {
        QFETCH(double, sl);
        QFETCH(double, tp);
        QFETCH(int, buttons);
        QFETCH(int, side);
        const SlTpSideResult result = SlTpSideRules::infer(sl, tp, 1.1002, 1.1000);
        QCOMPARE(int(SlTpSideRules::buttonState(result.sellUsable, result.buyUsable, std::nullopt)), buttons);
        // An absent side is turned into -1 so that it can share the integer column with the real
        // sides.
        QCOMPARE(result.side ? int(*result.side) : -1, side);
    }

    // The arguments are sell usable, buy usable and the fixed side. With the side fixed to buy, a
    // usable SELL does not help: if BUY is not usable, everything is disabled. When both are
    // usable, the fixed side leaves just its own button.
    void fixedSideNeverEnablesTheOtherSide()
    {
        using D = PlaceOrderButtonDisableType;
        QCOMPARE(SlTpSideRules::buttonState(true, false, OrderSide::buy), D::all);
        QCOMPARE(SlTpSideRules::buttonState(true, true, OrderSide::buy), D::left);
        QCOMPARE(SlTpSideRules::buttonState(true, true, OrderSide::sell), D::right);
    }

    // left and right name the button that is switched off, not the one that still works, so left
    // lets BUY through. noClickAndHover and all both stop the two buttons.
    void placeButtonsFollowTheDisableValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("sell");
        QTest::addColumn<bool>("buy");
        using D = PlaceOrderButtonDisableType;
        QTest::newRow("na") << int(D::na) << true << true;
        QTest::newRow("left") << int(D::left) << false << true;
        QTest::newRow("right") << int(D::right) << true << false;
        QTest::newRow("noClickAndHover") << int(D::noClickAndHover) << false << false;
        QTest::newRow("all") << int(D::all) << false << false;
    }

    void placeButtonsFollowTheDisableValue()
    {
        QFETCH(int, type);
        QFETCH(bool, sell);
        QFETCH(bool, buy);
        QList<OrderSide> pressed;
        OrderLimitStopButton buttons(OrderLimitStopType::limit,
                                     [&pressed](OrderSide side) { pressed.append(side); });
        buttons.resize(380, 46);
        buttons.show();
        QVERIFY(QTest::qWaitForWindowExposed(&buttons));
        buttons.setDisableType(PlaceOrderButtonDisableType(type));
        // Both buttons are clicked in every row, SELL first, so the expected list is built in that
        // order. A disabled button has to swallow its click without calling back.
        QTest::mouseClick(buttons.sellButton(), Qt::LeftButton);
        QTest::mouseClick(buttons.buyButton(), Qt::LeftButton);
        QList<OrderSide> expected;
        if (sell) {
            expected.append(OrderSide::sell);
        }
        if (buy) {
            expected.append(OrderSide::buy);
        }
        QCOMPARE(pressed, expected);
        QCOMPARE(buttons.sellButton()->title(), Message::text(QStringLiteral("sell_limit")));
    }

    void priceTilesReportOnlyUsableSides()
    {
        QList<TradingType> pressed;
        PlaceOrdersViewArgs args;
        args.onTap = [&pressed](TradingType side) {
            pressed.append(side);
        };
        PlaceOrdersViewWidget pair(m_symbols->value(kSymbol), args);
        pair.resize(380, pair.height());
        pair.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pair));
        QTest::mouseClick(pair.leftTile(), Qt::LeftButton);
        QTest::mouseClick(pair.rightTile(), Qt::LeftButton);
        QCOMPARE(pressed, (QList<TradingType>{TradingType::sell, TradingType::buy}));
        // Empties the list before each new state, so that every comparison sees the clicks of that
        // state alone.
        pressed.clear();
        pair.setDisableType(PlaceOrderButtonDisableType::left);
        QVERIFY(pair.leftTile()->setting().isDisabled);
        QTest::mouseClick(pair.leftTile(), Qt::LeftButton);
        QTest::mouseClick(pair.rightTile(), Qt::LeftButton);
        QCOMPARE(pressed, QList<TradingType>{TradingType::buy});
        pressed.clear();
        pair.setDisableType(PlaceOrderButtonDisableType::noClickAndHover);
        QTest::mouseClick(pair.leftTile(), Qt::LeftButton);
        QTest::mouseClick(pair.rightTile(), Qt::LeftButton);
        QVERIFY(pressed.isEmpty());
        // Quotes repaint: the tile reads the model's current text.
        QCOMPARE(pair.leftTile()->priceText(), m_symbols->value(kSymbol)->bidPrice().priceText());
    }

    void optionsWriteTheItems()
    {
        auto tif = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::tif);
        auto partial = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::partialFills);
        tif->tif = TimeInForce::GTC;
        partial->execInst = ExecInst::PartialFill;
        QList<bool> expanded;
        // The widget works directly on the two shared items, so the case reads its choices from
        // tif and partial. The callback just tells the owner that the section opened or closed,
        // which changes its height.
        OrderOptionsWidget options(tif, partial, [&expanded](bool open) { expanded.append(open); });
        QVERIFY(options.isGTC());
        QVERIFY(options.partFill());
        options.toggleExpanded();
        QCOMPARE(expanded, QList<bool>{true});
        // The toggle switches between the two values: PartialFill becomes AllOrNone, and the
        // second call brings PartialFill back.
        options.togglePartialFills();
        QCOMPARE(partial->execInst, ExecInst::AllOrNone);
        options.togglePartialFills();
        QCOMPARE(partial->execInst, ExecInst::PartialFill);
        options.chooseGTC(false);
        QCOMPARE(tif->tif, TimeInForce::IOC);

        tif->tif = TimeInForce::na;
        // Neither a partial-fills item nor a callback is given. The toggle must cope without an
        // item to write to, and partFill() reads true after it. A time in force of na does not
        // count as GTC.
        OrderOptionsWidget other(tif, nullptr, {});
        QVERIFY(!other.isGTC());
        other.togglePartialFills();
        QVERIFY(other.partFill());
    }

    // Ticket mode: three tabs; tab switches and collapsing the stop-loss
    // section change the height at once.
    void panelTabsAndHeights()
    {
        m_session.setExecutionMode(QStringLiteral("ticket"));
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        panel.resize(1200, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.tabCount(), 3);
        const double market = panel.contentHeight();
        // The sum is 456: 147 for the stop-loss section, 35 for the closed options, 20, and 254
        // for the rest of the market form. The panel around it is 62 taller, 518.
        QCOMPARE(market, 147.0 + 35 + 20 + 254);
        QCOMPARE(panel.panel()->height(), int(market + 62));
        panel.selectTab(1);
        QCOMPARE(panel.manager()->dataManager()->placeOrdersDataModel().behaviorType,
                 std::optional<BehaviorType>(BehaviorType::limitEnter));
        // Only the last part differs from the market form, 320 instead of 254, so the content
        // grows by 66 to 522.
        QCOMPARE(panel.contentHeight(), 147.0 + 35 + 20 + 320);
        PlaceOrderFormWidget *limit = panel.form(1);
        QVERIFY(limit);
        // The proposed limit price lies midway between bid and ask: 1.10000 and 1.10010 give
        // 1.10005.
        QCOMPARE(limit->item(PlaceOrdersItemType::limitPrice)->text(),
                 std::optional<QString>(QStringLiteral("1.10005")));
        limit->slTpSection()->toggleExpanded();
        // Folding the stop-loss section shrinks its part from 147 to 35, so the content is 410.
        // Opening the options afterwards raises their part from 35 to 185, which makes 560.
        QCOMPARE(panel.contentHeight(), 35.0 + 35 + 20 + 320);
        QCOMPARE(panel.panel()->height(), int(35 + 35 + 20 + 320 + 62));
        limit->options()->toggleExpanded();
        QCOMPARE(panel.contentHeight(), 35.0 + 185 + 20 + 320);
    }

    void panelHasFourTabsInPositionMode()
    {
        m_session.setExecutionMode(QStringLiteral("position"));
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        QCOMPARE(panel.tabCount(), 4);
        panel.selectTab(3);
        PlaceOrderFormWidget *threshold = panel.form(3);
        QVERIFY(threshold);
        // A new Threshold form has its bounds but no stop loss or take profit, so nothing limits
        // the side yet and both buttons are usable.
        QCOMPARE(threshold->placeButtons()->disableType(), PlaceOrderButtonDisableType::na);
        m_session.setExecutionMode(QStringLiteral("ticket"));
    }

    void symbolChangeResetsPricesAndIgnoresTheSameSymbol()
    {
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        panel.selectTab(1);
        PlaceOrderFormWidget *limit = panel.form(1);
        // The prices are put straight into the items, so the case shows what a symbol change does
        // to the held values without going through the fields.
        limit->item(PlaceOrdersItemType::limitPrice)->number = dec("1.20000");
        limit->item(PlaceOrdersItemType::sl)->number = dec("1.00000");
        // Choosing the symbol already shown must not count as a change, or the trader's 1.20000
        // would be replaced by the proposed price.
        panel.onSymbolChanged(kSymbol);
        QCOMPARE(limit->item(PlaceOrdersItemType::limitPrice)->text(),
                 std::optional<QString>(QStringLiteral("1.20000")));

        auto gbp = std::make_shared<Symbol>();
        gbp->sym = QStringLiteral("GBPUSD");
        gbp->dec = 5;
        gbp->pip = 4;
        gbp->lotSize = 100000;
        SymbolModelPtr model = SymbolModel::fromSym(gbp, m_configs, m_session);
        model->setBid(1.25000);
        model->setAsk(1.25010);
        m_symbols->insert(QStringLiteral("GBPUSD"), model);
        panel.onSymbolChanged(QStringLiteral("GBPUSD"));
        QCOMPARE(panel.manager()->title(), QStringLiteral("GBPUSD"));
        // The limit price is proposed afresh, midway between 1.25000 and 1.25010. The stop loss is
        // dropped, since a EURUSD level means nothing for the new symbol.
        QCOMPARE(limit->item(PlaceOrdersItemType::limitPrice)->text(),
                 std::optional<QString>(QStringLiteral("1.25005")));
        QVERIFY(!limit->item(PlaceOrdersItemType::sl)->number.has_value());
        QCOMPARE(limit->symbolSelector()->symbol(), QStringLiteral("GBPUSD"));
    }

    // Drop-downs close with a tap beside them and go with their owner.
    void dropDownsCloseAndGoWithTheirRow()
    {
        QWidget window;
        window.resize(800, 600);
        auto *selector = new OrderSymbolSelectorWidget(kSymbol, m_symbols.get(), {}, true, &window);
        OrderLotAndSlippageArgs args;
        args.symbol = kSymbol;
        args.symbols = m_symbols.get();
        args.quantityItem = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::quantity);
        args.slippageItem = std::make_shared<PlaceOrdersItemModel>(PlaceOrdersItemType::slippage);
        auto *row = new OrderLotAndSlippageWidget(m_configs, *m_accountSettings, m_session, args, &window);
        row->move(0, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        selector->openList();
        QVERIFY(selector->isOpen());
        // Opening a list that is already open must not stack a second layer over the first, so the
        // window still has one.
        selector->openList();
        QCOMPARE(window.findChildren<OverlayLayer *>().size(), 1);
        // A QPointer turns null when the layer is deleted, so the check after the delete can
        // accept both outcomes, already gone or still closing, without touching freed memory.
        QPointer<OverlayLayer> list = selector->overlay();
        delete selector;
        QVERIFY(!list || list->isClosing());

        row->showSlippageExpandList();
        QVERIFY(row->isListOpen());
        // A choice does two things at once: it writes the number into the item and closes the
        // list.
        row->chooseSlippage(QStringLiteral("0.5"));
        QCOMPARE(args.slippageItem->number, std::optional(dec("0.5")));
        QVERIFY(!row->isListOpen());
        // The at-market entry is recognised by its translated text and takes the number out of the
        // item, as emptying the field does.
        row->chooseSlippage(Message::text(QStringLiteral("at_market")));
        QVERIFY(!args.slippageItem->number);
        // Opened so that the row is deleted while its list is still showing, which is the
        // situation the rest of the case checks.
        row->showLotExpandList();
        QVERIFY(row->isListOpen());
        delete row;
        // Objects given to deleteLater() are freed only when this event is delivered. Sending it
        // now, for all receivers, leaves just the layers that are still on their way out, and
        // those must be closing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (OverlayLayer *layer : window.findChildren<OverlayLayer *>()) {
            QVERIFY(layer->isClosing());
        }
    }

    void outsidePressFlashesTheFrameOnce()
    {
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        panel.resize(1200, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The panel is 400 wide and starts centred in the 1200 of this area, so a point 5 from the
        // left edge is well outside it.
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(5, 890));
        QVERIFY(panel.isHighlighted());
        // This press comes while the frame is already highlighted, and the highlight still has to
        // end.
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(6, 890));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isHighlighted(), 10000);
        // Dragging keeps the panel inside the area.
        panel.panBy(QPointF(-5000, -5000));
        QCOMPARE(panel.panelPosition(), QPointF(0, 0));
        panel.panBy(QPointF(5000, 5000));
        // The drag is held at the right edge: 1200 less the panel's width of 400 leaves 800. The
        // drag to the upper left above is held at 0 in the same way.
        QCOMPARE(panel.panelPosition().x(), 1200 - 400.0);
    }

    // Tab goes down each form as it reads: the symbol, lots and slippage, the
    // prices, stop-loss and take-profit, the options, the buttons that choose
    // the side and send; right to left the same order reads from the right,
    // except the SELL and BUY buttons that keep their places.
    void tabFollowsReadingOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("rightToLeft");
        for (const bool rtl : {false, true}) {
            const char *direction = rtl ? "right to left" : "left to right";
            QTest::addRow("market, %s", direction) << 0 << rtl;
            QTest::addRow("limit, %s", direction) << 1 << rtl;
            QTest::addRow("stop, %s", direction) << 2 << rtl;
            QTest::addRow("threshold, %s", direction) << 3 << rtl;
        }
    }

    void tabFollowsReadingOrder()
    {
        QFETCH(int, tab);
        QFETCH(bool, rightToLeft);
        // Position mode is used for all rows because it has the Threshold tab at index 3. The mode
        // is set back at the end, as the session lasts beyond this case.
        m_session.setExecutionMode(QStringLiteral("position"));
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        panel.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        panel.resize(1200, 900);
        panel.show();
        // Qt moves the keyboard focus only within the active window, so being visible is not
        // enough for the Tab walk.
        QApplication::setActiveWindow(&panel);
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        panel.selectTab(tab);
        PlaceOrderFormWidget *form = panel.form(tab);
        QVERIFY(form);
        // The options' controls can be reached only while the section is open, so it is opened to
        // bring them into the walk. The pointer is checked first, as a form may come without
        // options.
        if (form->options() && !form->options()->isExpanded()) {
            form->options()->toggleExpanded();
        }
        QTest::qWait(20);
        // The order of this list is the expected reading order. A part's index here is the number
        // the walk is compared by, so a new part of the form has to be put in at its reading
        // position.
        const QList<QWidget *> parts{form->symbolSelector(), form->lotsRow(),     form->priceRow(),
                                     form->lowerRow(),       form->slTpSection(), form->options(),
                                     form->priceButtons(),   form->placeButtons()};
        // The walk starts at the first stop that can really take the focus; hidden and disabled
        // ones are passed over.
        QWidget *first = nullptr;
        for (QWidget *stop : FocusOrder::stops(parts)) {
            if (!first && stop->isVisible() && stop->isEnabled()) {
                first = stop;
            }
        }
        QVERIFY(first);
        const QList<QWidget *> walked = TabWalk::walk(first, form);
        QStringList names;
        for (const QWidget *widget : walked) {
            names << TabWalk::describe(widget);
        }
        // Every part with a control, once, in the order listed.
        QList<int> expected;
        for (int i = 0; i < parts.size(); ++i) {
            bool shown = false;
            for (QWidget *stop : FocusOrder::stops({parts.at(i)})) {
                // A stop counts for the part that partOf() assigns it to. If it is also found
                // under another part it is not counted there, so no index is expected twice.
                shown =
                    shown || (stop->isVisible() && stop->isEnabled() && TabWalk::partOf(stop, parts) == i);
            }
            if (shown) {
                expected << i;
            }
        }
        // Guards against an empty success: if no controls were found, both lists would be empty
        // and equal. The names are joined into the message to show where the walk went.
        QVERIFY2(expected.size() >= 4, qPrintable(names.join(u", ")));
        QVERIFY2(TabWalk::partsOf(walked, parts) == expected, qPrintable(names.join(u", ")));
        // The SELL and BUY pairs are passed as exceptions because they are not mirrored. Measured
        // right to left, their fixed places would otherwise be reported as faults.
        const QStringList faults =
            TabWalk::readingFaults(walked, rightToLeft, {form->priceButtons(), form->placeButtons()});
        QVERIFY2(faults.isEmpty(),
                 qPrintable(faults.join(u'\n') + QStringLiteral("\nwalked: ") + names.join(u", ")));
        m_session.setExecutionMode(QStringLiteral("ticket"));
    }

    void arabicKeepsSellOnTheLeft()
    {
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        PlaceOrderEntryWidget panel(kSymbol, m_context);
        panel.setLayoutDirection(Qt::RightToLeft);
        panel.resize(1200, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        PlaceOrdersViewWidget *pair = panel.form(0)->priceButtons();
        // The positions are compared instead of the tile names, since mirroring would swap the
        // places and leave the names as they are.
        QVERIFY(pair->leftTile()->geometry().x() < pair->rightTile()->geometry().x());
        // The panel starts centred and a drag to the right moves it right.
        const QRect before = panel.panel()->geometry();
        panel.panBy(QPointF(10, 0));
        // Panel positions are not mirrored either: 10 added to x moves the panel 10 to the right
        // on the screen in a right-to-left layout too.
        QCOMPARE(panel.panel()->geometry().x(), before.x() + 10);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT declared in a source file needs its generated code in the same
// unit.
QTEST_MAIN(TestOrderEntryViews)
#include "tst_order_entry_views.moc"
