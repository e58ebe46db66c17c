/*
 * Checks how the app picks a language, looks up its texts and joins them into sentences. The cases
 * go from the list of nine languages, through the lookup in the text tables and the filling of
 * placeholders, to the hints composed from several texts and the language kept in the preferences.
 * Two pieces of state are shared: the Message singleton, whose locale decides what most text
 * helpers return, and the preferences store that storeLanguage() rebuilds for each case that needs
 * one. A case that depends on a particular locale sets it first, and cleanup() resets Message
 * afterwards so that no case inherits the locale of another.
 */
#include "app/global/app_configs.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/language_table.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "core/storage/preference_keys.h"
#include "core/storage/sp_utils.h"
#include "core/utils/aes_utils.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

using StoredLanguage = std::optional<QStringList>;
// QTest::addColumn() and QFETCH carry values by their meta type, so the optional list has to be
// declared as one before it can be a column.
Q_DECLARE_METATYPE(StoredLanguage)

namespace {

// The text of a key read straight from one table, the key itself when it has none.
QString tableText(MultiLanguage language, const QString &key)
{
    // Reads the table directly and not the current locale, so the expected side of a comparison
    // does not depend on what Message has been set to.
    return language.message().textOrKey(key);
}

// Message takes the two codes separately, so ar_AE is set as "ar" and "AE". The change is global
// and lasts until the next setLocale() or the reset in cleanup().
void useLocale(MultiLanguage language)
{
    Message::instance().setLocale(language.languageCode(), language.countryCode());
}

} // namespace

// Qt Test calls the private slots. A function with a _data() partner runs once for each row of it,
// and cleanup() follows every such run. The members live through all runs, so a case that changes
// one has to put it back or build it anew.
class TestLanguageUtils : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private:
    // Declared before m_store, so it is destroyed after it: the store never outlives the
    // environment it was opened in.
    IsolatedTestEnvironment m_env;
    // The preferences store the cases read, made by storeLanguage().
    std::unique_ptr<SpUtils> m_store;

    // A fresh preferences store holding the given "language" (nothing when none).
    void storeLanguage(const StoredLanguage &stored)
    {
        // The path has to be read while the old store still exists. On the first call there is no
        // store, the path stays empty and nothing is removed.
        const QString path = m_store ? m_store->filePath() : QString();
        // The old store is destroyed before its file is deleted, so that it neither holds the file
        // open nor writes to it afterwards.
        m_store.reset();
        if (!path.isEmpty()) {
            // Without this, a language saved by an earlier row could still be found when a row
            // means to have nothing stored.
            QFile::remove(path);
        }
        m_store = std::make_unique<SpUtils>();
        // init() is a coroutine. waitFor() runs an event loop until it has finished, so the store
        // is ready to use on the next line.
        QCoro::waitFor(m_store->init());
        QVERIFY(m_store->isOpen());
        // None and an empty list are different cases: none leaves the key unwritten, while an
        // empty list is written as a value. savedLanguage_data() has a row for each.
        if (stored) {
            QVERIFY(m_store->setListString(PreferenceKeys::language, *stored));
        }
    }

private Q_SLOTS:
    // Runs once before the first case, so the key is in place before storeLanguage() makes any
    // store.
    void initTestCase()
    {
        // The language preference is not encrypted; a fixed key keeps the
        // store away from any credential service of the machine.
        AESUtils::setMasterKey(QByteArray(32, 'k'));
    }

    // Message is one object for the whole run. A locale left behind would change later cases such
    // as englishComposedTexts(), which sets no locale and expects English.
    void cleanup() { Message::resetForTest(); }

    // The rows fix the order of the list as well as the names. The index is a position in
    // MultiLanguage::values(), and savedLanguage() expects the same numbers for stored languages,
    // so moving a language means changing both tables.
    void multiLanguageMembers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("displayName");
        QTest::addRow("enUS") << 0 << QStringLiteral("en_US") << QStringLiteral("English");
        QTest::addRow("zhCN") << 1 << QStringLiteral("zh_CN") << QStringLiteral("简体中文");
        QTest::addRow("zhHK") << 2 << QStringLiteral("zh_HK") << QStringLiteral("繁體中文");
        QTest::addRow("jaJP") << 3 << QStringLiteral("ja_JP") << QStringLiteral("日本語");
        QTest::addRow("esES") << 4 << QStringLiteral("es_ES") << QStringLiteral("Española");
        QTest::addRow("ptPT") << 5 << QStringLiteral("pt_PT") << QStringLiteral("Português");
        QTest::addRow("thTH") << 6 << QStringLiteral("th_TH") << QStringLiteral("แบบไทย");
        QTest::addRow("idID") << 7 << QStringLiteral("id_ID") << QStringLiteral("Indonesia");
        QTest::addRow("arAE") << 8 << QStringLiteral("ar_AE") << QStringLiteral("بالعربية");
    }

    // Goes round in both directions: from the index to the member and its names, and from the
    // short name back to the index. The two LanguageUtils lists must agree with the same position.
    void multiLanguageMembers()
    {
        QFETCH(int, index);
        QFETCH(QString, shortName);
        QFETCH(QString, displayName);
        const MultiLanguage language = MultiLanguage::values().at(index);
        QCOMPARE(language.index(), index);
        QCOMPARE(language.shortName(), shortName);
        // The two codes joined by an underscore must spell the short name, so "zh" and "CN" give
        // "zh_CN". Other cases rely on this when they split a name at the underscore.
        QCOMPARE(language.languageCode() + QLatin1Char('_') + language.countryCode(), shortName);
        QCOMPARE(language.displayName(), displayName);
        QCOMPARE(MultiLanguage::fromShortName(shortName).index(), index);
        QCOMPARE(LanguageUtils::languageOfIndex(index), shortName);
        QCOMPARE(LanguageUtils::getChooseLanguageList().at(index), displayName);
        // Index 8 is ar_AE, the one row that is laid out from right to left.
        QCOMPARE(language.layoutDirection(), index == 8 ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void positionsOutsideTheList_data()
    {
        QTest::addColumn<int>("position");
        // The last valid index is 8, so 9 is the first position past the end.
        QTest::addRow("9") << 9;
        // -1 is what indexOfSelectLanguage() gives when the stored language matches none, so this
        // value can reach the lookup in ordinary use.
        QTest::addRow("stored language matching none (-1) falls back to English") << -1;
        QTest::addRow("far below") << -100;
    }

    // Both ways from a position to a language must end at English for a bad position, with no
    // out-of-range access to the list.
    void positionsOutsideTheList()
    {
        QFETCH(int, position);
        QCOMPARE(LanguageUtils::languageOfIndex(position), QStringLiteral("en_US"));
        QCOMPARE(MultiLanguage::fromIndex(position), MultiLanguage::enUS);
    }

    // A name has to match as a whole. "zh_TW" gives English here and not one of the two Chinese
    // members, although the text lookup in lookupRule() does read a Chinese table for the same
    // locale.
    void namesOutsideTheList()
    {
        QCOMPARE(MultiLanguage::fromShortName(u"en_GB"), MultiLanguage::enUS);
        QCOMPARE(MultiLanguage::fromShortName(u"zh_TW"), MultiLanguage::enUS);
        QCOMPARE(MultiLanguage::formLocale(u"ar", u"AE"), MultiLanguage::arAE);
        // An empty pair of codes is accepted and gives English too.
        QCOMPARE(MultiLanguage::formLocale(u"", u""), MultiLanguage::enUS);
    }

    // The lookup rule over small tables, so that every step shows.
    void lookupRule_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addRow("own table") << QStringLiteral("zh_CN") << QStringLiteral("both")
                                   << QStringLiteral("cn");
        QTest::addRow("other country reads its language")
            << QStringLiteral("en_GB") << QStringLiteral("both") << QStringLiteral("en");
        // There is no zh_TW table, so the code "zh" decides. Of zh_CN and zh_HK the later one
        // stands for the language, which gives "hk" and not "cn".
        QTest::addRow("language code means the table added last")
            << QStringLiteral("zh_TW") << QStringLiteral("both") << QStringLiteral("hk");
        // The zh_CN table exists but lacks the key, so the search goes on to the table that stands
        // for "zh", here zh_HK.
        QTest::addRow("missing key falls to the language group")
            << QStringLiteral("zh_CN") << QStringLiteral("hk_only") << QStringLiteral("HK");
        // The zh_CN table has the key with a null value. That counts as having no text, so the
        // group's "L" is used and not an empty string.
        QTest::addRow("key without text yet falls to the group")
            << QStringLiteral("zh_CN") << QStringLiteral("later") << QStringLiteral("L");
        // zh_HK is itself the table of the group, and the other tables of the language are not
        // searched. The text "C" in zh_CN is therefore not found and the key comes back.
        QTest::addRow("group lacks it too: the key")
            << QStringLiteral("zh_HK") << QStringLiteral("cn_only") << QStringLiteral("cn_only");
        // No table has the code "fr", and the lookup does not turn to English: the key is returned
        // although the English table has a text for it.
        QTest::addRow("unknown language: the key")
            << QStringLiteral("fr_FR") << QStringLiteral("both") << QStringLiteral("both");
    }

    // Passes its own tables to resolve(), so neither the shipped texts nor the current locale can
    // affect the result.
    void lookupRule()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The function runs once for each row; being static, the tables are parsed only the first
        // time.
        static const LanguageTable en = LanguageTable::fromJson(R"({"both": "en"})");
        static const LanguageTable cn =
            LanguageTable::fromJson(R"({"both": "cn", "cn_only": "C", "later": null})");
        static const LanguageTable hk =
            LanguageTable::fromJson(R"({"both": "hk", "hk_only": "HK", "later": "L"})");
        // The map holds pointers to the tables, which must stay alive during the call. The rows
        // above count on zh_HK being the later of the two Chinese tables.
        const Message::Translations translations{
            {QStringLiteral("en_US"), &en}, {QStringLiteral("zh_CN"), &cn}, {QStringLiteral("zh_HK"), &hk}};
        const QStringList parts = locale.split(QLatin1Char('_'));
        QCOMPARE(Message::resolve(translations, key, parts.at(0), parts.at(1)), expected);
    }

    // The same rule over the shipped tables.
    void lookupInShippedTables_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addRow("English") << QStringLiteral("en_US") << QStringLiteral("cancel")
                                 << QStringLiteral("Cancel");
        QTest::addRow("British English reads the English table")
            << QStringLiteral("en_GB") << QStringLiteral("cancel") << QStringLiteral("Cancel");
        // Keys that once only some tables held read as texts in every language.
        QTest::addRow("traditional Chinese certificate question")
            << QStringLiteral("zh_HK") << QStringLiteral("certificate_need_cert")
            << QStringLiteral("該主機是否需要證書？");
        QTest::addRow("Thai profitable")
            << QStringLiteral("th_TH") << QStringLiteral("profitable") << QStringLiteral("ที่มีกำไร");
        QTest::addRow("Indonesian notification")
            << QStringLiteral("id_ID") << QStringLiteral("settings_notification")
            << QStringLiteral("Notifikasi");
        QTest::addRow("not a key at all")
            << QStringLiteral("en_US") << QStringLiteral("no such key") << QStringLiteral("no such key");
    }

    // Asks for each text in two ways: textIn() gets the locale as arguments, while text() uses the
    // current one. Both must give the same answer.
    void lookupInShippedTables()
    {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QStringList parts = locale.split(QLatin1Char('_'));
        QCOMPARE(Message::textIn(key, parts.at(0), parts.at(1)), expected);
        // textIn() is checked before the locale is set, so its result cannot come from this call.
        Message::instance().setLocale(parts.at(0), parts.at(1));
        QCOMPARE(Message::text(key), expected);
    }

    // The signal follows the locale and not the language behind it: en_GB is reported as a change
    // although the language it resolves to is enUS.
    void currentLanguageFollowsLocale()
    {
        // The spy must be connected before the first setLocale(), or the first change would be
        // missing from the counts below.
        QSignalSpy changed(&Message::instance(), &Message::languageChanged);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("GB"));
        QCOMPARE(Message::instance().language(), MultiLanguage::enUS);
        QCOMPARE(changed.size(), 1);
        // Setting the locale that is already current sends no signal, so the count stays at 1.
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("GB"));
        QCOMPARE(changed.size(), 1);
        Message::instance().setLocale(QStringLiteral("pt"), QStringLiteral("PT"));
        QCOMPARE(Message::instance().language(), MultiLanguage::ptPT);
        QCOMPARE(MultiLanguage::textDirection(), Qt::LeftToRight);
        useLocale(MultiLanguage::arAE);
        QCOMPARE(MultiLanguage::textDirection(), Qt::RightToLeft);
        // Three signals for four calls: en_GB, pt_PT and ar_AE each counted once, the repeated
        // en_GB not at all.
        QCOMPARE(changed.size(), 3);
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::addRow("in order") << QStringLiteral("%s %s %s At Market Price?")
                                  << QStringList{QStringLiteral("Buy"), QStringLiteral("1"),
                                                 QStringLiteral("EURUSD")}
                                  << QStringLiteral("Buy 1 EURUSD At Market Price?");
        // Placeholders are filled from left to right. "Acme" takes the only one and "x" is
        // dropped.
        QTest::addRow("surplus arguments")
            << QStringLiteral("Sign in to %s") << QStringList{QStringLiteral("Acme"), QStringLiteral("x")}
            << QStringLiteral("Sign in to Acme");
        // One argument for two placeholders fills the first and leaves the second as "%s", so a
        // missing argument stays visible in the text.
        QTest::addRow("surplus placeholders stay")
            << QStringLiteral("from %s-%s.") << QStringList{QStringLiteral("1")}
            << QStringLiteral("from 1-%s.");
        QTest::addRow("no arguments")
            << QStringLiteral("Close %s") << QStringList{} << QStringLiteral("Close %s");
        // Filling is a single pass over the original text. The "%s" brought in by "odd %s name" is
        // skipped, so "no margin" goes to the second placeholder of the sentence. The row name
        // doubles its percent sign because addRow() takes a printf format.
        QTest::addRow("argument holding %%s is not filled again")
            << QStringLiteral("Your %s order was rejected by reason of %s.")
            << QStringList{QStringLiteral("odd %s name"), QStringLiteral("no margin")}
            << QStringLiteral("Your odd %s name order was rejected by reason of no margin.");
    }

    void arguments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(Message::fillArguments(text, arguments), expected);
    }

    void argumentLookup()
    {
        QCOMPARE(Message::text(QStringLiteral("bo_api_error_other"), {QStringLiteral("999")}),
                 QStringLiteral("Error Code: 999."));
        // The first two arguments are empty, and the last two bring their own spaces (" " and
        // "losing "), so unused parts leave no double gaps. Line breaks are removed before
        // comparing because only the wording matters here.
        QCOMPARE(Message::text(QStringLiteral("close_ticket_position_tip"),
                               {QString(), QString(), QStringLiteral(" "), QStringLiteral("losing ")})
                     .remove(QLatin1Char('\n')),
                 QStringLiteral("Are you sure to close all open losing tickets?"));
    }

    void formatString_data()
    {
        using Values = LanguageUtils::NamedValues;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");
        // Names the locale outright, so the rows do not depend on the current one.
        const QString market = Message::textIn(QStringLiteral("place_order_at_market_tip"),
                                               QStringLiteral("en"), QStringLiteral("US"));
        QTest::addRow("market order") << market
                                      << Values{{QStringLiteral("type"), QStringLiteral("Buy")},
                                                {QStringLiteral("lots"), QStringLiteral("1.5 Lots")},
                                                {QStringLiteral("symbol"), QStringLiteral("EURUSD")}}
                                      << QStringLiteral("Buy 1.5 Lots EURUSD at market price?");
        // No value is given for "symbol", so "{symbol}" is left in the text as it is.
        QTest::addRow("missing value stays") << market
                                             << Values{{QStringLiteral("type"), QStringLiteral("Sell")},
                                                       {QStringLiteral("lots"), QStringLiteral("2")}}
                                             << QStringLiteral("Sell 2 {symbol} at market price?");
        // Each occurrence of a name is replaced, and names keep their case: "inputQTY" must match
        // exactly as written.
        QTest::addRow("repeated name") << QStringLiteral("{quantity} ({inputQTY}) of {quantity}")
                                       << Values{{QStringLiteral("quantity"), QStringLiteral("lots")},
                                                 {QStringLiteral("inputQTY"), QStringLiteral("1,500")}}
                                       << QStringLiteral("lots (1,500) of lots");
        // Only the inner braces enclose a known name. The outer pair is ordinary text and must
        // survive together with its spaces.
        QTest::addRow("stray braces")
            << QStringLiteral("{ {price} }") << Values{{QStringLiteral("price"), QStringLiteral("1.1")}}
            << QStringLiteral("{ 1.1 }");
        // The value put in for "symbol" looks like a placeholder itself. It must stay "{price}",
        // which a replacement run name by name over the growing text could not promise.
        QTest::addRow("value holding a name is not replaced again")
            << QStringLiteral("{symbol} at {price}")
            << Values{{QStringLiteral("symbol"), QStringLiteral("{price}")},
                      {QStringLiteral("price"), QStringLiteral("2")}}
            << QStringLiteral("{price} at 2");
    }

    void formatString()
    {
        QFETCH(QString, text);
        QFETCH(LanguageUtils::NamedValues, values);
        QFETCH(QString, expected);
        QCOMPARE(LanguageUtils::formatString(text, values), expected);
    }

    // The order confirmation passes one map to every table: the Chinese text names
    // the price kind where the others name the order kind, and both come out whole.
    void priceConfirmationIsCompleteInEveryTable()
    {
        // "PT" and "TT" are markers that show in the result which of the two kinds a table names.
        // Values whose names a text does not use are ignored.
        const LanguageUtils::NamedValues values{{QStringLiteral("type"), QStringLiteral("Buy")},
                                                {QStringLiteral("lots"), QStringLiteral("1")},
                                                {QStringLiteral("symbol"), QStringLiteral("XAUUSD")},
                                                {QStringLiteral("price"), QStringLiteral("2,000.5")},
                                                {QStringLiteral("priceType"), QStringLiteral("PT")},
                                                {QStringLiteral("tradeType"), QStringLiteral("TT")}};
        const QString english = LanguageUtils::formatString(
            *MultiLanguage(MultiLanguage::enUS).message().find(QStringLiteral("place_order_at_price_tip")),
            values);
        // English names the order kind, so "TT" appears and "PT" does not.
        QCOMPARE(english, QStringLiteral("Buy TT 1 XAUUSD at price 2,000.5?"));
        for (const MultiLanguage language : MultiLanguage::values()) {
            const QString *text = language.message().find(QStringLiteral("place_order_at_price_tip"));
            // find() gives null for a table without the key. Such a table is passed over, as its
            // texts come from the fallback.
            if (text) {
                // A brace left over means the text uses a name that the map does not supply. The
                // short name in the failure message tells which table it is.
                QVERIFY2(!LanguageUtils::formatString(*text, values).contains(QLatin1Char('{')),
                         qPrintable(language.shortName()));
            }
        }
        const QString *chinese =
            MultiLanguage(MultiLanguage::zhCN).message().find(QStringLiteral("place_order_at_price_tip"));
        QVERIFY(chinese);
        // Chinese names the price kind, so "PT" appears and "TT" does not, and the values come in
        // another order than in English.
        QCOMPARE(LanguageUtils::formatString(*chinese, values),
                 QStringLiteral("以PT 2,000.5 Buy 1 XAUUSD？"));
    }

    void casing_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("casing");
        for (const MultiLanguage language : MultiLanguage::values()) {
            // Only these three change case. Indonesian is written in Latin letters as well, yet it
            // is expected to keep its texts as they stand.
            const bool casing = language == MultiLanguage::enUS || language == MultiLanguage::esES ||
                                language == MultiLanguage::ptPT;
            QTest::addRow("%s", qPrintable(language.shortName())) << language.index() << casing;
        }
    }

    void casing()
    {
        QFETCH(int, language);
        QFETCH(bool, casing);
        const MultiLanguage member = MultiLanguage::values().at(language);
        // The helpers below take no language and read the current locale, so it has to be set
        // before any of them is called.
        useLocale(member);
        QCOMPARE(LanguageUtils::exitUpperAndLowerLan(), casing);

        const QString cancel = tableText(member, QStringLiteral("cancel"));
        // upperEngLan() takes a key, not a text: it looks the key up first and then raises the
        // result, for example "Cancel" to "CANCEL" in English.
        QCOMPARE(LanguageUtils::upperEngLan(QStringLiteral("cancel")), casing ? cancel.toUpper() : cancel);
        const QString threshold = tableText(member, QStringLiteral("behavior_type_threshold"));
        // Called without an argument, lowerEngLan() uses the text of "behavior_type_threshold".
        QCOMPARE(LanguageUtils::lowerEngLan(), casing ? threshold.toLower() : threshold);

        // Composed texts: a space and lower case in the casing languages, joined as they stand elsewhere.
        const QString symbol = tableText(member, QStringLiteral("symbol"));
        // In English this gives " symbol", which follows "Enter" to make "Enter symbol". In a
        // language without casing the two texts are joined with nothing between them.
        const QString field = casing ? QLatin1Char(' ') + symbol.toLower() : symbol;
        QCOMPARE(InputTipUtils::enterHintText(), tableText(member, QStringLiteral("enter")) + field);
        const QString limitPrice = tableText(member, QStringLiteral("limit_price"));
        // The false selects "input_tip" as the opening of the sentence. With the default, as in
        // chineseSentenceEndsWithFullStop(), it is "input_enter_tip".
        QCOMPARE(InputTipUtils::errorTipText(QStringLiteral("limit_price"), false),
                 tableText(member, QStringLiteral("input_tip")) +
                     (casing ? QLatin1Char(' ') + limitPrice.toLower() : limitPrice) +
                     tableText(member, QStringLiteral("punctuation_mark_period")));
    }

    // Sets no locale and so relies on English being the language after a reset. The sentences are
    // written out in full, because casing() builds its expected values from the same parts and
    // would not notice a wrong text in a table.
    void englishComposedTexts()
    {
        QCOMPARE(InputTipUtils::enterHintText(), QStringLiteral("Enter symbol"));
        // "Please input" comes from the false argument; the default used for "lot_size" below
        // opens with "Please enter your".
        QCOMPARE(InputTipUtils::errorTipText(QStringLiteral("limit_price"), false),
                 QStringLiteral("Please input limit price."));
        QCOMPARE(InputTipUtils::errorTipText(QStringLiteral("security_current_password_title"), false),
                 QStringLiteral("Please input current password."));
        QCOMPARE(InputTipUtils::errorTipText(QStringLiteral("lot_size")),
                 QStringLiteral("Please enter your lot size."));
        QCOMPARE(InputTipUtils::selectHintText(QStringLiteral("order_date_select_start_time")),
                 QStringLiteral("Select your start date"));
        QCOMPARE(InputTipUtils::hintText(QStringLiteral("sl_or_tp")),
                 QStringLiteral("Enter your stop loss or take profit price"));
        // Plain text that is no key is used as it stands.
        QCOMPARE(InputTipUtils::errorTipText(QStringLiteral("upper bound")),
                 QStringLiteral("Please enter your upper bound."));
        // Only letters are affected by the upper case; the ampersand and the spaces stay.
        QCOMPARE(LanguageUtils::upperEngLan(QStringLiteral("wallet_subtitle_profit_loss")),
                 QStringLiteral("PROFIT & LOSS"));
        QCOMPARE(LanguageUtils::lowerEngLan(), QStringLiteral("threshold"));
    }

    void chineseSentenceEndsWithFullStop()
    {
        useLocale(MultiLanguage::zhCN);
        const QString sentence = InputTipUtils::errorTipText(QStringLiteral("sign_password_title"));
        // The parts are joined without spaces, as Chinese is not one of the casing languages. The
        // last part is written as a literal, so the ideographic full stop is checked and not just
        // read back from the table.
        QCOMPARE(sentence, tableText(MultiLanguage::zhCN, QStringLiteral("input_enter_tip")) +
                               tableText(MultiLanguage::zhCN, QStringLiteral("sign_password_title")) +
                               QStringLiteral("\u3002"));
    }

    void savedLanguage_data()
    {
        QTest::addColumn<StoredLanguage>("stored");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("index");
        QTest::addRow("Portuguese") << StoredLanguage(QStringList{QStringLiteral("pt"), QStringLiteral("PT")})
                                    << QStringLiteral("pt_PT") << 5;
        QTest::addRow("Arabic") << StoredLanguage(QStringList{QStringLiteral("ar"), QStringLiteral("AE")})
                                << QStringLiteral("ar_AE") << 8;
        // With nothing stored the name is empty and the index is -1. An empty list must give
        // exactly the same.
        QTest::addRow("nothing stored") << StoredLanguage() << QString() << -1;
        QTest::addRow("empty list") << StoredLanguage(QStringList{}) << QString() << -1;
        // The name is put together from whatever is stored, so it reads "en_GB", but only the nine
        // languages have an index.
        QTest::addRow("outside the nine")
            << StoredLanguage(QStringList{QStringLiteral("en"), QStringLiteral("GB")})
            << QStringLiteral("en_GB") << -1;
        // The missing country counts as empty while the underscore is still added, which gives
        // "ja_". That matches no language, so Japanese is not selected.
        QTest::addRow("one element") << StoredLanguage(QStringList{QStringLiteral("ja")})
                                     << QStringLiteral("ja_") << -1;
    }

    // Both functions read only the store that is passed in, so no locale needs to be set.
    void savedLanguage()
    {
        QFETCH(StoredLanguage, stored);
        QFETCH(QString, saved);
        QFETCH(int, index);
        storeLanguage(stored);
        QCOMPARE(LanguageUtils::getSaveLanguageStr(*m_store), saved);
        QCOMPARE(LanguageUtils::indexOfSelectLanguage(*m_store), index);
    }

    // The rows follow the order of the decision: any English pair is kept, then a pair of the
    // nine, then the white label is taken, and en_US when that is empty. The last column tells
    // what must be in the store afterwards.
    void convert2LocallySupported_data()
    {
        QTest::addColumn<StoredLanguage>("stored");
        QTest::addColumn<QString>("whiteLabel");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<StoredLanguage>("storedAfter");
        const QStringList enUS{QStringLiteral("en"), QStringLiteral("US")};
        const QStringList enGB{QStringLiteral("en"), QStringLiteral("GB")};
        const QStringList ptPT{QStringLiteral("pt"), QStringLiteral("PT")};
        const QStringList jaJP{QStringLiteral("ja"), QStringLiteral("JP")};
        // en_GB is not one of the nine but is still kept, and the white label's Japanese is
        // ignored.
        QTest::addRow("any English kept")
            << StoredLanguage(enGB) << QStringLiteral("ja_JP") << enGB << StoredLanguage(enGB);
        QTest::addRow("one of the nine kept")
            << StoredLanguage(ptPT) << QStringLiteral("ja_JP") << ptPT << StoredLanguage(ptPT);
        // The third element does not stop the pair from matching, and the list is returned and
        // stored whole.
        QTest::addRow("extra elements kept")
            << StoredLanguage(QStringList{QStringLiteral("zh"), QStringLiteral("CN"), QStringLiteral("x")})
            << QString() << QStringList{QStringLiteral("zh"), QStringLiteral("CN"), QStringLiteral("x")}
            << StoredLanguage(QStringList{QStringLiteral("zh"), QStringLiteral("CN"), QStringLiteral("x")});
        QTest::addRow("unsupported pair takes the white label")
            << StoredLanguage(QStringList{QStringLiteral("zh"), QStringLiteral("TW")})
            << QStringLiteral("en_US") << enUS << StoredLanguage(enUS);
        QTest::addRow("nothing stored takes the white label")
            << StoredLanguage() << QStringLiteral("ja_JP") << jaJP << StoredLanguage(jaJP);
        // A language without a country is not completed to pt_PT; it is treated as unsupported.
        QTest::addRow("too short takes the white label")
            << StoredLanguage(QStringList{QStringLiteral("pt")}) << QStringLiteral("ja_JP") << jaJP
            << StoredLanguage(jaJP);
        QTest::addRow("white label naming none")
            << StoredLanguage() << QString() << enUS << StoredLanguage(enUS);
        // French is not among the nine, yet it is both returned and written to the store. The
        // check for support applies to the stored language, not to the white label.
        QTest::addRow("white label value is returned untested")
            << StoredLanguage() << QStringLiteral("fr_FR")
            << QStringList{QStringLiteral("fr"), QStringLiteral("FR")}
            << StoredLanguage(QStringList{QStringLiteral("fr"), QStringLiteral("FR")});
    }

    void convert2LocallySupported()
    {
        QFETCH(StoredLanguage, stored);
        QFETCH(QString, whiteLabel);
        QFETCH(QStringList, expected);
        QFETCH(StoredLanguage, storedAfter);
        // The store gets the same value that is passed as the argument, so the rows that keep
        // their language also show that the store is left with it.
        storeLanguage(stored);
        QCOMPARE(LanguageUtils::convert2LocallySupported(stored, whiteLabel, *m_store), expected);
        // A replacement must be saved as well as returned: after zh_TW with the white label en_US,
        // the store holds "en" and "US".
        QCOMPARE(m_store->getListString(PreferenceKeys::language), storedAfter);
    }

    // The white-label record as the readers hand it: "en-US" reads as en, US.
    void convertTakesTheWhiteLabelRecord()
    {
        // The store is empty while zh_TW is passed below, so the decision is seen to rest on the
        // argument and not on what the store holds.
        storeLanguage(StoredLanguage());
        // The record uses a hyphen where the rows above use an underscore. getLanguage() sits
        // between the two and hands over a name that convert2LocallySupported() can read.
        m_configs.whiteLabelConfigs.record.insert(QStringLiteral("wl_language"), QStringLiteral("en-US"));
        const QStringList enUS{QStringLiteral("en"), QStringLiteral("US")};
        QCOMPARE(LanguageUtils::convert2LocallySupported(
                     QStringList{QStringLiteral("zh"), QStringLiteral("TW")},
                     m_configs.whiteLabelConfigs.getLanguage().first, *m_store),
                 enUS);
        QCOMPARE(m_store->getListString(PreferenceKeys::language), StoredLanguage(enUS));
        // cleanup() resets only Message. This member is shared by all cases, so the record is
        // cleared here.
        m_configs = AppConfigs();
    }

    void convertWithoutWhiteLabelSource()
    {
        storeLanguage(StoredLanguage());
        // The parentheses keep the comma inside the braces from being read as one that separates
        // macro arguments.
        QCOMPARE(LanguageUtils::convert2LocallySupported(std::nullopt, QString(), *m_store),
                 (QStringList{QStringLiteral("en"), QStringLiteral("US")}));
    }
};

// No case needs a window, so a core application is enough. It still provides the event loop that
// waitFor() uses in storeLanguage().
QTEST_GUILESS_MAIN(TestLanguageUtils)
#include "tst_language_utils.moc"
