/*
 * Checks how loosely typed JSON values become optionals, first scalars and then whole entities
 * read by registered readers. Before each run init() empties the shared converter and registers
 * two readers, and the tests then ask it through convert() or fromJsonAsT(). A value that cannot
 * be converted is expected as an empty optional, sometimes with a debug line. Tests that care
 * about those lines keep a ConsoleLines object alive around the calls, which sends Qt's messages
 * through collect() into its list.
 */
#include "generated/json/json_convert.h"

#include <QtTest>

namespace {

// Readers shaped like the generated back-office entity readers: every member
// goes through JsonConvert::convert.
struct StockAccountInfo
{
    // Optional members keep a value that could not be read apart from an empty text.
    std::optional<QString> account;
    std::optional<QString> initmargin;

    static StockAccountInfo fromJson(const QVariantMap &json)
    {
        // The reader goes back into the same converter that calls it for an entity, so its members
        // follow the same scalar rules as single values. A key absent from the map arrives as an
        // invalid QVariant.
        const JsonConvert &convert = JsonConvert::instance();
        return {convert.convert<QString>(json.value(QStringLiteral("account"))),
                convert.convert<QString>(json.value(QStringLiteral("initmargin")))};
    }
};

struct BankInfo
{
    std::optional<QString> bankName;
    static BankInfo fromJson(const QVariantMap &json)
    {
        return {JsonConvert::instance().convert<QString>(json.value(QStringLiteral("bank_name")))};
    }
};

// No test manages to register a reader for this type, so asking for it takes the converter's
// unregistered path.
struct NeverRegistered
{
};

// Collects the console debug lines of the converter.
QStringList *g_lines = nullptr;
// Qt takes a plain function pointer as message handler, which cannot carry a target list with it.
// That is why the list is reached through g_lines.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Messages of other types are dropped while this handler is installed, since it does not pass
    // them on to the previous one.
    if (g_lines && type == QtDebugMsg) {
        *g_lines << message;
    }
}

// Captures debug lines from its construction to the end of its scope. Keep one alive at a time:
// the constructor overwrites the single g_lines pointer and the destructor clears it.
class ConsoleLines
{
public:
    ConsoleLines()
    {
        // The list is set before the handler goes in, so that the first message already has
        // somewhere to go.
        g_lines = &lines;
        m_previous = qInstallMessageHandler(collect);
    }
    ~ConsoleLines()
    {
        // Undone in reverse order: no message reaches collect() by the time the pointer is
        // cleared. The destructor also runs when a failed QCOMPARE returns early, so the next test
        // gets its handler back.
        qInstallMessageHandler(m_previous);
        g_lines = nullptr;
    }
    QStringList lines;

private:
    QtMessageHandler m_previous;
};

using OptionalInt = std::optional<qint64>;
using OptionalBool = std::optional<bool>;

} // namespace

// Test data columns carry their values by metatype, so the optionals must be declared as such. The
// macro specialises a Qt template and therefore stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(OptionalInt)
Q_DECLARE_METATYPE(OptionalBool)

class TestJsonConvert : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function and again before every data row, so no row sees
    // registrations left by another.
    void init()
    {
        // Resetting comes first so that the registry holds exactly the two readers below, a number
        // registryKeepsItsOrderAndItsTypes() relies on.
        JsonConvert::resetForTest();
        JsonConvert &convert = JsonConvert::instance();
        // Registered out of order on purpose: the registry keeps its own order.
        QVERIFY(convert.registerConverter<StockAccountInfo>(QStringLiteral("BoUsersStockAccountInfos"),
                                                            &StockAccountInfo::fromJson));
        QVERIFY(convert.registerConverter<BankInfo>(QStringLiteral("KycBankInfoSaveEntity"),
                                                    &BankInfo::fromJson));
    }

    void toInteger_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<OptionalInt>("expected");
        // The complete list of expected debug lines, so an empty list demands silence.
        QTest::addColumn<QStringList>("console");
        QTest::addRow("text 12") << QVariant(QStringLiteral("12")) << OptionalInt(12) << QStringList();
        QTest::addRow("text 12.9 truncates")
            << QVariant(QStringLiteral("12.9")) << OptionalInt(12) << QStringList();
        // Rounding down would give -4 here. Only a negative fraction tells it apart from cutting
        // off the decimals.
        QTest::addRow("text -3.5 toward zero")
            << QVariant(QStringLiteral("-3.5")) << OptionalInt(-3) << QStringList();
        // Unreadable text yields none without a line for an integer, whereas the same text asked
        // for as a double is logged.
        QTest::addRow("text abc") << QVariant(QStringLiteral("abc")) << OptionalInt() << QStringList();
        QTest::addRow("already an integer") << QVariant(qint64(7)) << OptionalInt(7) << QStringList();
        QTest::addRow("real") << QVariant(12.9) << OptionalInt(12) << QStringList();
        // A bool does not count as 1 or 0 when an integer is wanted.
        QTest::addRow("bool") << QVariant(true) << OptionalInt() << QStringList();
        QTest::addRow("none, silently") << QVariant() << OptionalInt() << QStringList();
        QTest::addRow("JSON null, silently")
            << QVariant::fromValue(nullptr) << OptionalInt() << QStringList();
        // The largest qint64 is about 9.2e18, so 1e30 cannot be cast and must be caught
        // beforehand. The line says int although qint64 was asked for.
        QTest::addRow("beyond 64 bits") << QVariant(1e30) << OptionalInt()
                                        << QStringList{QStringLiteral("asT<int> 1e+30 has no integer value")};
    }

    void toInteger()
    {
        QFETCH(QVariant, value);
        QFETCH(OptionalInt, expected);
        QFETCH(QStringList, console);
        ConsoleLines lines;
        QCOMPARE(JsonConvert::instance().convert<qint64>(value), expected);
        QCOMPARE(lines.lines, console);
    }

    void toBool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<OptionalBool>("expected");
        QTest::addRow("number 1") << QVariant(qint64(1)) << OptionalBool(true);
        QTest::addRow("text 0") << QVariant(QStringLiteral("0")) << OptionalBool(false);
        // Matching is case sensitive, and text that does not match gives false rather than none.
        QTest::addRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << OptionalBool(false);
        QTest::addRow("text true") << QVariant(QStringLiteral("true")) << OptionalBool(true);
        // The integer 1 is true but the real 1.0 is not: as text a real keeps its decimal, just as
        // 5.0 becomes "5.0" in otherScalars().
        QTest::addRow("real 1.0 reads 1.0") << QVariant(1.0) << OptionalBool(false);
        QTest::addRow("already a bool") << QVariant(true) << OptionalBool(true);
        // A missing value stays none, so callers can tell it from an explicit false.
        QTest::addRow("none") << QVariant() << OptionalBool();
    }

    void toBool()
    {
        QFETCH(QVariant, value);
        QFETCH(OptionalBool, expected);
        QCOMPARE(JsonConvert::instance().convert<bool>(value), expected);
    }

    void otherScalars()
    {
        const JsonConvert &convert = JsonConvert::instance();
        QCOMPARE(convert.convert<QString>(QVariant(qint64(5))), std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(convert.convert<QString>(QVariant(5.0)), std::optional<QString>(QStringLiteral("5.0")));
        QCOMPARE(convert.convert<double>(QVariant(qint64(5))), std::optional<double>(5.0));
        QCOMPARE(convert.convert<double>(QVariant(QStringLiteral(" 2.5"))), std::optional<double>(2.5));
        QCOMPARE(convert.convert<int>(QVariant(QStringLiteral("42"))), std::optional<int>(42));
        // QDateTime compares moments in time, so what is checked is that the trailing Z is read as
        // UTC and not as local time.
        QCOMPARE(convert.convert<QDateTime>(QVariant(QStringLiteral("2024-01-31T13:45:07Z"))),
                 std::optional<QDateTime>(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7), Qt::UTC)));
        const QVariantMap map{{QStringLiteral("a"), 1}};
        QCOMPARE(convert.convert<QVariantMap>(QVariant(map)), std::optional<QVariantMap>(map));
    }

    // Six failing calls must leave six lines, one each and in call order, so an index into the
    // list is the position of the call. Adding a call in the middle shifts the indexes below it.
    void failuresBecomeNoneWithAConsoleLine()
    {
        ConsoleLines lines;
        const JsonConvert &convert = JsonConvert::instance();
        QCOMPARE(convert.convert<double>(QVariant(QStringLiteral("abc"))), std::nullopt);
        QCOMPARE(convert.convert<QDateTime>(QVariant(QStringLiteral("tomorrow"))), std::nullopt);
        QCOMPARE(convert.convert<QVariantMap>(QVariant(QVariantList{1})), std::nullopt);
        // 99999999999 would fit in 64 bits but exceeds the int maximum of 2147483647, so the range
        // check depends on the wanted type.
        QCOMPARE(convert.convert<int>(QVariant(QStringLiteral("99999999999"))), std::nullopt);
        QVERIFY(!convert.convert<NeverRegistered>(QVariant(QVariantMap())).has_value());
        QVERIFY(!convert.convert<StockAccountInfo>(QVariant(QStringLiteral("not an object"))).has_value());
        QCOMPARE(lines.lines.size(), 6);
        QCOMPARE(lines.lines[0], QStringLiteral("asT<double> abc is not a number"));
        QCOMPARE(lines.lines[1], QStringLiteral("asT<DateTime> tomorrow is not a date and time"));
        // Only the end is compared, which leaves open what precedes the type name.
        QVERIFY(lines.lines[4].endsWith(QStringLiteral("NeverRegistered unimplemented")));
        // The entity appears under the name it was registered with, not under its C++ name
        // StockAccountInfo.
        QCOMPARE(lines.lines[5], QStringLiteral("asT<BoUsersStockAccountInfos> not a JSON object"));
    }

    void registryKeepsItsOrderAndItsTypes()
    {
        JsonConvert &convert = JsonConvert::instance();
        // The order lists 20 names while only two readers are registered, so it does not depend on
        // the registrations.
        QCOMPARE(JsonConvert::registryOrder().size(), 20);
        QStringList names;
        for (const JsonConvert::Entry &entry : convert.convertFuncMap()) {
            names << entry.typeName;
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(names, (QStringList{QStringLiteral("KycBankInfoSaveEntity"),
                                     QStringLiteral("BoUsersStockAccountInfos")}));
        // A refused registration answers false and must leave the map at its two entries.
        QVERIFY(!convert.registerConverter<NeverRegistered>(
            QStringLiteral("SomethingElse"), [](const QVariantMap &) { return NeverRegistered{}; }));
        QCOMPARE(convert.convertFuncMap().size(), std::size_t(2));
    }

    void singleEntity()
    {
        // Both members are numbers in the JSON but texts in the entity: the reader asks for
        // QString, so 1001 becomes "1001".
        const QVariantMap json{{QStringLiteral("account"), qint64(1001)},
                               {QStringLiteral("initmargin"), 0.5}};
        const std::optional<StockAccountInfo> info =
            JsonConvert::instance().fromJsonAsT<StockAccountInfo>(json);
        QVERIFY(info);
        QCOMPARE(info->account, std::optional<QString>(QStringLiteral("1001")));
        QCOMPARE(info->initmargin, std::optional<QString>(QStringLiteral("0.5")));
    }

    void listOfEntities()
    {
        const QVariantList json{QVariantMap{{QStringLiteral("account"), QStringLiteral("A")}},
                                QVariantMap{{QStringLiteral("account"), QStringLiteral("B")}}};
        const auto infos = JsonConvert::instance().fromJsonAsT<QList<StockAccountInfo>>(json);
        QVERIFY(infos);
        QCOMPARE(infos->size(), 2);
        QCOMPARE(infos->at(0).account, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(infos->at(1).account, std::optional<QString>(QStringLiteral("B")));
        // An empty list is a successful conversion to an empty result, not none.
        QCOMPARE(JsonConvert::instance().fromJsonAsT<QList<StockAccountInfo>>(QVariantList{})->size(), 0);
    }

    void listsThatCannotBeConverted()
    {
        ConsoleLines lines;
        const JsonConvert &convert = JsonConvert::instance();
        const QVariantList objects{QVariantMap{{QStringLiteral("account"), QStringLiteral("A")}}};
        // The elements are fine as JSON, but QString has no registered reader, so the list is
        // refused as a whole.
        QCOMPARE(convert.fromJsonAsT<QList<QString>>(objects), std::nullopt);
        QCOMPARE(lines.lines.value(0), QStringLiteral("QStringList not found"));
        // One element that is not an object spoils the whole list; no partial result comes back.
        // It adds the second line counted below.
        const QVariantList mixed{QVariantMap{}, QStringLiteral("text")};
        QVERIFY(!convert.fromJsonAsT<QList<StockAccountInfo>>(mixed).has_value());
        QCOMPARE(lines.lines.size(), 2);
        // A value that already has the wanted type is answered as it is.
        QCOMPARE(convert.fromJsonAsT<QVariantList>(QVariant(mixed)), std::optional<QVariantList>(mixed));
    }
};

// The tests need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestJsonConvert)
#include "tst_json_convert.moc"
