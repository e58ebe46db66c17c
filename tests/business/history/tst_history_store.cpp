// The history records in the local record store: each layout read back as it
// was written through a real box, the bytes the layouts start with, and
// records of another layout or damaged bytes refused without harm to the
// records beside them.
#include "business/history/history_record_adapters.h"
#include "core/storage/database_manager.h"
#include "core/storage/record_value.h"
#include "support/app/app_state_reset.h"
#include "support/session_store_fixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Sets four of the fields by index and leaves the rest unset, so a record built from it covers
// set, empty and absent texts together.
Dividend dividend()
{
    Dividend d;
    d.setValue(2, QStringLiteral("AAPL"));
    d.setValue(10, QStringLiteral("150"));
    d.setValue(14, QStringLiteral("T-77"));
    // Set to an empty text on purpose: reading it back as absent would lose a difference the round
    // trip has to keep.
    d.setValue(1, QStringLiteral(""));
    return d;
}

// Without the dividend the nested record stays as a new model has it, so both forms of field 11 go
// through the store.
HistoryDepositWithdrawModel movement(bool withDividend)
{
    HistoryDepositWithdrawModel m;
    m.no = 7;
    m.amount = 250.5;
    m.id = QStringLiteral("D-1");
    m.type = QStringLiteral("Deposit");
    m.dateTime = QStringLiteral("2026/03/01 10:00:00");
    m.recordType = QStringLiteral("DepositWithdrawal");
    // Letters outside ASCII show that texts survive the encoding and not just plain English ones.
    m.comment = QStringLiteral("wire ünï");
    m.ccy = QStringLiteral("USD");
    if (withDividend) {
        m.dividend = dividend();
    }
    return m;
}

// Gives each of the twenty fields of the row a value, the counterpart to the sparse row that sets
// only side and status.
MessageHistoryModel tradeRow()
{
    MessageHistoryModel r;
    r.id = 42;
    r.ticketNo = QStringLiteral("1001");
    r.symbol = QStringLiteral("EURUSD");
    r.quantity = 0.5;
    r.openTime = QStringLiteral("2026.03.01 09:00:00");
    r.closeTime = QStringLiteral("2026.03.01 10:00:00");
    r.side = HistoryOrderSide::sell;
    r.status = HistoryOrderStatus::closed;
    r.openPL = -1.5;
    r.closedPL = 12.25;
    r.openPrice = 1.105;
    r.closePrice = 1.1;
    r.closedQuantity = 50000;
    r.commission = -3;
    r.conversionRate = 1;
    r.swap = -0.2;
    r.tp = 1.09;
    r.sl = 1.11;
    r.digits = 5;
    r.comment = QStringLiteral("RISK_OCO");
    return r;
}

// Runs the adapter directly on a byte array with no box in between, so the first byte is the first
// byte of the layout itself.
template<class Adapter, class T>
QByteArray bytesOf(const T &record)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The version decides how the stream encodes Qt types and floating numbers. Writer and reader
    // here must name the same one, or the bytes would be read by other rules than they were
    // written by.
    out.setVersion(QDataStream::Qt_6_4);
    Adapter().write(out, record);
    return data;
}

// Returns the optional record that readRecord gives, empty on refusal. The error pointer may be
// null when the caller does not need the reason.
template<class Adapter>
auto readBytes(const QByteArray &data, QString *error)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    return Adapter::readRecord(in, error);
}

// A numbered layout written by hand: the count, then index and value pairs.
QByteArray numbered(quint8 count, const std::function<void(RecordValueWriter &)> &fields)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    RecordValueWriter w(out);
    // The count goes out as a bare byte without a kind. Nothing compares it with what the callback
    // writes, so the caller must append exactly that many pairs unless a mismatch is the point.
    w.writeByte(count);
    fields(w);
    return data;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessionStoreFixture> m_store;
    // Opened anew in init and released in cleanup, so records put by one test are reached through
    // a handle that no other test shares.
    std::shared_ptr<RecordBox> m_box;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The fixture
    // comes first, then the database, then the adapters, and the box is opened last, when the
    // three record types are already registered.
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        QVERIFY(DatabaseManager::initDatabase(QStringLiteral("Zendra Test")));
        QVERIFY(DatabaseManager::registerAdapter(std::make_shared<MessageHistoryModelAdapter>()));
        QVERIFY(DatabaseManager::registerAdapter(std::make_shared<HistoryDepositWithdrawModelAdapter>()));
        QVERIFY(DatabaseManager::registerAdapter(std::make_shared<DividendAdapter>()));
        m_box = DatabaseManager::openBox(QStringLiteral("history_test"));
        QVERIFY(m_box);
    }

    // Undoes init in reverse: the box handle goes before the application state is reset, and the
    // fixture, made first, is destroyed last.
    void cleanup()
    {
        m_box.reset();
        resetApplicationState();
        m_store.reset();
    }

    void recordsReadBackThroughTheStore()
    {
        const MessageHistoryModel full = tradeRow();
        MessageHistoryModel sparse; // every nullable field absent, an empty symbol
        sparse.side = HistoryOrderSide::soCompensationCredit;
        sparse.status = HistoryOrderStatus::na;
        QVERIFY(m_box->put(QStringLiteral("row"), full));
        QVERIFY(m_box->put(QStringLiteral("sparse"), sparse));
        QVERIFY(m_box->put(QStringLiteral("movement"), movement(true)));
        QVERIFY(m_box->put(QStringLiteral("plain"), movement(false)));
        // A default model has nothing filled in by the test, so this covers a record made only of
        // defaults.
        QVERIFY(m_box->put(QStringLiteral("empty"), HistoryDepositWithdrawModel{}));
        QVERIFY(m_box->put(QStringLiteral("dividend"), dividend()));

        QCOMPARE(m_box->get<MessageHistoryModel>(QStringLiteral("row")), full);
        QCOMPARE(m_box->get<MessageHistoryModel>(QStringLiteral("sparse")), sparse);
        QCOMPARE(m_box->get<HistoryDepositWithdrawModel>(QStringLiteral("movement")), movement(true));
        QCOMPARE(m_box->get<HistoryDepositWithdrawModel>(QStringLiteral("plain")), movement(false));
        QCOMPARE(m_box->get<HistoryDepositWithdrawModel>(QStringLiteral("empty")),
                 HistoryDepositWithdrawModel{});
        QCOMPARE(m_box->get<Dividend>(QStringLiteral("dividend")), dividend());
        // The number is kept in the type_id column beside the bytes. Stored records hold on to the
        // number they were written with, so changing an adapter's id would change how existing
        // records are taken.
        QCOMPARE(m_box->typeIdOf(QStringLiteral("row")), 0);
        QCOMPARE(m_box->typeIdOf(QStringLiteral("movement")), 2);
        QCOMPARE(m_box->typeIdOf(QStringLiteral("dividend")), 3);
        // An empty text stays an empty text, not an absent one.
        QCOMPARE(m_box->get<Dividend>(QStringLiteral("dividend"))->value(1), QStringLiteral(""));
    }

    void layoutsStartAsDescribed()
    {
        const QByteArray money = bytesOf<HistoryDepositWithdrawModelAdapter>(movement(true));
        // The first byte is the number of fields, the second the index of the first one. A change
        // in either means that the written layout has changed.
        QCOMPARE(quint8(money.at(0)), quint8(13));
        QCOMPARE(quint8(money.at(1)), quint8(0));
        const QByteArray div = bytesOf<DividendAdapter>(dividend());
        // The count is 15 although dividend() sets only four fields, so absent fields are written
        // too.
        QCOMPARE(quint8(div.at(0)), quint8(15));
        QCOMPARE(quint8(div.at(1)), quint8(0));

        // Side sell and status closed: the ints 2 and 2 at positions 7 and 8.
        const QByteArray row = bytesOf<MessageHistoryModelAdapter>(tradeRow());
        // The row layout has neither count nor indexes: its values follow one another, and only
        // their position tells which field they are.
        QDataStream in(row);
        in.setVersion(QDataStream::Qt_6_4);
        RecordValueReader reader(in);
        QList<RecordValue> values;
        for (int i = 0; i < 20; ++i) {
            values.append(*reader.read());
        }
        // Twenty reads must use up the bytes exactly; a field added to or dropped from the layout
        // fails here or in the loop.
        QVERIFY(in.atEnd());
        // Positions count from one and the list from zero, so position 7 is at(6). Asking for
        // qint64 also pins that the side is stored as an integer.
        QCOMPARE(std::get<qint64>(values.at(6)), qint64(2));
        QCOMPARE(std::get<qint64>(values.at(7)), qint64(2));
        QCOMPARE(std::get<QString>(values.at(1)), QStringLiteral("EURUSD"));
    }

    void numberedLayoutsTakeWhatTheyFind()
    {
        // Count 2 with indexes 2 and 12: only the amount and the currency.
        const QByteArray two = numbered(2, [](RecordValueWriter &w) {
            w.writeByte(2);
            w.writeDouble(10.5);
            w.writeByte(12);
            w.writeText(QStringLiteral("EUR"));
        });
        // Only two fields differ from a default model, so the comparison also proves that fields
        // missing from the bytes keep their defaults.
        HistoryDepositWithdrawModel expected;
        expected.amount = 10.5;
        expected.ccy = QStringLiteral("EUR");
        QCOMPARE(readBytes<HistoryDepositWithdrawModelAdapter>(two, nullptr), expected);

        // A later index replaces an earlier one; an unknown index is ignored.
        const QByteArray repeated = numbered(3, [](RecordValueWriter &w) {
            w.writeByte(2);
            w.writeText(QStringLiteral("XAU"));
            // The value after an unknown index still has to be consumed. Otherwise the next pair
            // would start at the wrong byte and XAG would not be found.
            w.writeByte(40);
            w.writeInt(5);
            w.writeByte(2);
            w.writeText(QStringLiteral("XAG"));
        });
        Dividend silver;
        silver.setValue(2, QStringLiteral("XAG"));
        QCOMPARE(readBytes<DividendAdapter>(repeated, nullptr), silver);
    }

    // Each row names the type id whose adapter reads the bytes, the bytes, and the exact message
    // expected. An empty message means that any reason will do.
    void badBytesAreRefused_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");

        const QString shortData = RecordValueReader::notEnoughBytes;
        const QByteArray row = bytesOf<MessageHistoryModelAdapter>(tradeRow());
        const QByteArray money = bytesOf<HistoryDepositWithdrawModelAdapter>(movement(true));
        QTest::newRow("nothing") << 2 << QByteArray("") << shortData;
        // The count promises fifteen pairs, but the data ends before the first index.
        QTest::newRow("count only") << 3 << QByteArray(1, char(15)) << shortData;
        QTest::newRow("movement cut inside") << 2 << money.left(money.size() / 2) << shortData;
        // Losing just the last byte must refuse the whole movement, not return the fields read so
        // far.
        QTest::newRow("movement cut at the end") << 2 << money.chopped(1) << shortData;
        QTest::newRow("row cut") << 0 << row.chopped(3) << shortData;
        QTest::newRow("amount as text") << 2 << numbered(1, [](RecordValueWriter &w) {
            w.writeByte(2);
            w.writeText(QStringLiteral("250"));
        }) << QStringLiteral("field 2 is not a floating number");
        // Kinds are matched strictly: even a whole number such as 1 is refused when it is written
        // as a floating value.
        QTest::newRow("running number as floating") << 2 << numbered(1, [](RecordValueWriter &w) {
            w.writeByte(0);
            w.writeDouble(1);
        }) << QStringLiteral("field 0 is not an int");
        QTest::newRow("dividend as text") << 2 << numbered(1, [](RecordValueWriter &w) {
            w.writeByte(11);
            w.writeText(QStringLiteral("{}"));
        }) << QStringLiteral("field 11 is not a dividend");
        QTest::newRow("dividend text as int") << 3 << numbered(1, [](RecordValueWriter &w) {
            w.writeByte(4);
            w.writeInt(9);
        }) << QStringLiteral("field 4 is not a text");
        // The three bytes are count 1, index 2 and kind 0x63, which is the 99 in the message.
        QTest::newRow("unknown kind")
            << 3 << QByteArray::fromHex("010263") << QStringLiteral("an unknown value kind 99");
        // Id 0 is registered with the database in init, yet field 11 refuses it: a nested record
        // there has to be a dividend.
        QTest::newRow("nested record of another type") << 2 << numbered(1, [](RecordValueWriter &w) {
            w.writeByte(11);
            w.writeRecord(MessageHistoryModelAdapter(), MessageHistoryModel{});
        }) << QStringLiteral("a nested record of the unknown type id 0");

        // The row with a side index out of range, and with a text where its side is.
        QByteArray badSide;
        {
            // One null, the symbol and four nulls fill positions 1 to 6, so 24 lands at position
            // 7, the side. The data stops there, thirteen values short, yet the message must name
            // the side: it is checked before the rest is read.
            QDataStream out(&badSide, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_4);
            RecordValueWriter w(out);
            w.writeNull();
            w.writeText(QStringLiteral("EURUSD"));
            for (int i = 0; i < 4; ++i) {
                w.writeNull();
            }
            w.writeInt(24);
        }
        QTest::newRow("side out of range") << 0 << badSide << QStringLiteral("side index out of range");
        // The row as an older program wrote it: the stream's own values, no kinds.
        QByteArray old;
        {
            QDataStream out(&old, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_4);
            out << qint32(42) << QStringLiteral("EURUSD") << 0.5 << QStringLiteral("2026.03.01 09:00:00");
        }
        // Raw values carry no kinds, so the message depends on how their bytes happen to be taken.
        // The row only asks for a refusal with some reason.
        QTest::newRow("older layout") << 0 << old << QString();
    }

    // Checks each row twice: first the adapter alone, for the refusal and its message, then the
    // same bytes inside a real box.
    void badBytesAreRefused()
    {
        QFETCH(int, typeId);
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QString why;
        bool read = true;
        // The adapter is a template argument, so the id from the row has to be turned into a type
        // here. The default branch serves id 3.
        switch (typeId) {
        case 0:
            read = readBytes<MessageHistoryModelAdapter>(data, &why).has_value();
            break;
        case 2:
            read = readBytes<HistoryDepositWithdrawModelAdapter>(data, &why).has_value();
            break;
        default:
            read = readBytes<DividendAdapter>(data, &why).has_value();
            break;
        }
        QVERIFY(!read);
        QVERIFY(!why.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(why, error);
        }

        // In the store the damaged record is skipped; the one beside it reads.
        const QString table = QStringLiteral("box_history_test");
        const HistoryDepositWithdrawModel good = movement(false);
        QVERIFY(m_box->put(QStringLiteral("good"), good));
        // Stored as a valid record first, so that the row exists under its key and the update
        // below only has to swap its type and bytes.
        QVERIFY(m_box->put(QStringLiteral("bad"), good));
        {
            // Writes beneath the box through the store's own named connection, since put could
            // only store well-formed records. The block ends the query before the box reads again.
            QSqlQuery query(QSqlDatabase::database(QStringLiteral("zendra_record_store")));
            query.prepare(QStringLiteral("UPDATE ") + table +
                          QStringLiteral(" SET type_id = ?, data = ? WHERE key = 'bad'"));
            query.addBindValue(typeId);
            query.addBindValue(data);
            QVERIFY(query.exec());
        }
        // One of the three types matches the row's type id and must fail on the bytes; the other
        // two must fail on the type.
        QCOMPARE(m_box->get<HistoryDepositWithdrawModel>(QStringLiteral("bad")), std::nullopt);
        QCOMPARE(m_box->get<MessageHistoryModel>(QStringLiteral("bad")), std::nullopt);
        QCOMPARE(m_box->get<Dividend>(QStringLiteral("bad")), std::nullopt);
        // When the type id is 2 the damaged record is of the type asked for, so listing must pass
        // over it and still return the good one.
        QCOMPARE(m_box->values<HistoryDepositWithdrawModel>(), QList<HistoryDepositWithdrawModel>{good});
    }
};

// Runs the tests with a QCoreApplication and so needs no display. The moc file is included after
// it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
