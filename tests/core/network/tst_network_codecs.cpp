/*
 * Checks gzip decoding and the conversion between JSON bytes and QVariant, on bodies built in
 * memory. A failed call is expected to answer an empty optional, with an error text where a
 * pointer was passed. Slots ending in _data fill a table, and Qt Test runs the slot of the same
 * name once per row, so column names and types must match its QFETCH lines.
 */
#include "core/network/gzip_decoder.h"
#include "core/network/json_variant.h"

#include "support/gzip_test_data.h"

#include <QtTest>

class TestNetworkCodecs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gunzip()
    {
        const QByteArray text = QStringLiteral("{\"a\":\"ü€\"}").toUtf8();
        QCOMPARE(GzipDecoder::decode(gzipForTest(text)), std::optional<QString>(QString::fromUtf8(text)));
        // Plain bodies pass through; malformed UTF-8 is replaced, not fatal.
        QCOMPARE(GzipDecoder::decode("plain"), std::optional<QString>(QStringLiteral("plain")));
        // The literal is split because a hex escape takes in every hex digit that follows: the b
        // would become part of it.
        QCOMPARE(GzipDecoder::decode("a\xff"
                                     "b"),
                 std::optional<QString>(QStringLiteral("a\uFFFDb")));
        // Two members one after the other read as one body.
        QCOMPARE(GzipDecoder::gunzip(gzipForTest("ab") + gzipForTest("cd")),
                 std::optional<QByteArray>("abcd"));
    }

    void gunzipFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qsizetype>("limit");
        const QByteArray good = gzipForTest(QByteArray(4096, 'x'));
        // The limit counts unpacked bytes, so 4096 against 4095 is one too many, however small the
        // packed body is.
        QTest::addRow("beyond the limit") << good << qsizetype(4095);
        QTest::addRow("truncated") << good.left(good.size() / 2) << GzipDecoder::kDefaultLimit;
        QByteArray damaged = good;
        damaged[12] = char(damaged[12] ^ 0x55);
        QTest::addRow("damaged") << damaged << GzipDecoder::kDefaultLimit;
        // Two magic bytes are enough to count as gzip, so decode must fail here and not pass them
        // through as plain text.
        QTest::addRow("header only") << QByteArray("\x1f\x8b", 2) << GzipDecoder::kDefaultLimit;
    }

    void gunzipFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(qsizetype, limit);
        QString error;
        QCOMPARE(GzipDecoder::gunzip(body, limit, &error), std::nullopt);
        QVERIFY(!error.isEmpty());
        QCOMPARE(GzipDecoder::decode(body, limit), std::nullopt);
    }

    void gunzipAtTheLimit()
    {
        QCOMPARE(GzipDecoder::gunzip(gzipForTest(QByteArray(4096, 'x')), 4096)->size(), 4096);
    }

    void parseKeepsNumberKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("integer") << QByteArray("7") << QVariant(qint64(7));
        QTest::addRow("real written whole") << QByteArray("2.0") << QVariant(2.0);
        // This is 2^53 + 1, which a double would round to 9007199254740992.
        QTest::addRow("big integer") << QByteArray("9007199254740993")
                                     << QVariant(qint64(9007199254740993LL));
        // 2^64 - 1 does not fit qint64, so the nearest double is expected.
        QTest::addRow("beyond qint64")
            << QByteArray("18446744073709551615") << QVariant(18446744073709551615.0);
        QTest::addRow("null") << QByteArray("null") << QVariant::fromValue(nullptr);
        QTest::addRow("nested") << QByteArray("{\"b\":[true,\"x\"],\"a\":{\"c\":-1.5}}")
                                << QVariant(QVariantMap{
                                       {QStringLiteral("a"), QVariantMap{{QStringLiteral("c"), -1.5}}},
                                       {QStringLiteral("b"), QVariantList{true, QStringLiteral("x")}}});
    }

    void parseKeepsNumberKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        const auto parsed = JsonVariant::parse(json);
        QVERIFY(parsed);
        // QVariant equality converts between numeric types, so qint64 2 would equal 2.0; only the
        // type check tells them apart.
        QCOMPARE(parsed->typeId(), expected.typeId());
        QCOMPARE(*parsed, expected);
    }

    void parseRefusesBrokenText()
    {
        QString error;
        QCOMPARE(JsonVariant::parse(QByteArray("{\"a\":"), &error), std::nullopt);
        QVERIFY(!error.isEmpty());
        QCOMPARE(JsonVariant::parse(QByteArray("{} trailing")), std::nullopt);
    }

    void writeRoundTrips()
    {
        const QVariantMap value{
            {QStringLiteral("text"), QStringLiteral("q\"\\\n\t\x01 é")},
            {QStringLiteral("int"), qint64(-3)},
            {QStringLiteral("real"), 0.1},
            {QStringLiteral("whole"), 100000.0},
            {QStringLiteral("null"), QVariant::fromValue(nullptr)},
            {QStringLiteral("list"), QVariantList{false, QStringList{QStringLiteral("s")}}}};
        const QByteArray written = JsonVariant::write(value);
        QVERIFY(written.contains("\"text\":\"q\\\"\\\\\\n\\t\\u0001 \xc3\xa9\""));
        QVERIFY(written.contains("\"real\":0.1"));
        // The written .0 makes the parser answer a double again; a bare 100000 would come back as
        // qint64.
        QVERIFY(written.contains("\"whole\":100000.0"));
        // JSON has a single array type, so the QStringList that went in comes back as a
        // QVariantList.
        QCOMPARE(JsonVariant::parse(written).value(),
                 QVariant(QVariantMap{
                     {QStringLiteral("text"), QStringLiteral("q\"\\\n\t\x01 é")},
                     {QStringLiteral("int"), qint64(-3)},
                     {QStringLiteral("real"), 0.1},
                     {QStringLiteral("whole"), 100000.0},
                     {QStringLiteral("null"), QVariant::fromValue(nullptr)},
                     {QStringLiteral("list"), QVariantList{false, QVariantList{QStringLiteral("s")}}}}));
        // JSON has no notation for NaN, so null takes its place.
        QCOMPARE(JsonVariant::write(qQNaN()), QByteArray("null"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkCodecs)
#include "tst_network_codecs.moc"
