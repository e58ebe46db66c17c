/*
 * Turns history records into the record store's typed values and back. Writing passes each field
 * to a RecordValueWriter in turn. Reading has two layers: the static readRecord gives the record
 * or none with an error text, and the member read wraps it, logging that text and marking the
 * stream as corrupt. The history row is purely positional, whereas money movements and dividends
 * put an index byte before each value and are gathered into a hash before the fields are filled. A
 * money movement carries its dividend as a nested record, so its reader needs the adapter lookup
 * defined here.
 */
#include "business/history/history_record_adapters.h"

#include "core/storage/record_value.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QHash>

namespace {

// Puts a failed read on the stream and in the log; the record store then
// skips the record.
template<class T>
T orLogged(std::optional<T> record, QDataStream &in, const QString &error, const char *what)
{
    if (record) {
        return *std::move(record);
    }
    // A status the stream already carries, such as ReadPastEnd after short data, is kept because
    // it says more than the general corrupt mark.
    if (in.status() == QDataStream::Ok) {
        in.setStatus(QDataStream::ReadCorruptData);
    }
    Log::e(QLatin1String(what) + QStringLiteral(" record not read: ") + error);
    // The empty record only fills the return value; callers must look at the stream status to
    // learn that the read failed.
    return T{};
}

void setError(QString *error, const RecordValueReader &reader)
{
    if (error) {
        *error = reader.error();
    }
}

// The values of a numbered layout, by index; the last value of an index wins.
std::optional<QHash<int, RecordValue>> readNumbered(RecordValueReader &reader)
{
    // A count of 0 gives an empty hash, which is a valid record with all its fields absent; none
    // means that a byte or value could not be read.
    const std::optional<quint8> count = reader.readByte();
    if (!count) {
        return std::nullopt;
    }
    QHash<int, RecordValue> values;
    for (int i = 0; i < *count; ++i) {
        const std::optional<quint8> index = reader.readByte();
        if (!index) {
            return std::nullopt;
        }
        std::optional<RecordValue> value = reader.read();
        if (!value) {
            return std::nullopt;
        }
        values.insert(*index, *std::move(value));
    }
    return values;
}

const DividendAdapter &dividendAdapter()
{
    // One shared instance, because nestedAdapter hands out its address and the pointer has to stay
    // valid for as long as a reader may use it.
    static const DividendAdapter adapter;
    return adapter;
}

// The lookup a reader uses to find the adapter of a nested record by its type id. Dividend is the
// one nested type known here; other ids get null.
const RecordAdapterBase *nestedAdapter(int typeId)
{
    return typeId == int(RecordTypeId::dividend) ? &dividendAdapter() : nullptr;
}

QString fieldError(int index, const char *kind)
{
    return QStringLiteral("field ") + NumberFormat::integer(index) + QStringLiteral(" is not ") +
           QLatin1String(kind);
}

} // namespace

// ---- MessageHistoryModel ---------------------------------------------------------------------

void MessageHistoryModelAdapter::write(QDataStream &out, const MessageHistoryModel &r) const
{
    RecordValueWriter w(out);
    // With no index to resynchronise on, a field added, dropped or moved here needs the same
    // change at the same place in readRecord, or the later values land in the wrong fields.
    w.writeInt(r.id);
    w.writeText(r.symbol);
    w.writeDouble(r.quantity);
    w.writeText(r.openTime);
    w.writeText(r.closeTime);
    w.writeText(r.ticketNo);
    // Side and status are stored as enum indexes, so reordering either enum would change the
    // meaning of records already stored.
    w.writeInt(qint64(r.side));
    w.writeInt(qint64(r.status));
    w.writeDouble(r.closedQuantity);
    w.writeDouble(r.commission);
    w.writeDouble(r.conversionRate);
    w.writeDouble(r.openPL);
    w.writeDouble(r.closedPL);
    w.writeDouble(r.openPrice);
    w.writeDouble(r.closePrice);
    w.writeDouble(r.swap);
    w.writeDouble(r.sl);
    w.writeDouble(r.tp);
    // The decimals are held as an int, so they are widened by hand; an absent value is passed on
    // as none and written as null.
    w.writeInt(r.digits ? std::optional<qint64>(*r.digits) : std::nullopt);
    w.writeText(r.comment);
}

std::optional<MessageHistoryModel> MessageHistoryModelAdapter::readRecord(QDataStream &in, QString *error)
{
    RecordValueReader reader(in);
    MessageHistoryModel r;
    // The reader's answer is nested: an outer none means the read failed and leaves the field
    // alone, an inner none is a stored null and makes the field absent. Failures are not checked
    // here but once, at the end of readRecord.
    const auto doubleInto = [&reader](std::optional<double> &field) {
        if (auto value = reader.readNullableDouble()) {
            field = *value;
        }
    };
    const auto textInto = [&reader](std::optional<QString> &field) {
        if (auto value = reader.readNullableText()) {
            field = *value;
        }
    };
    // Reads an enum index from 0 to count - 1; with a count of 24, 23 passes and 24 fails. A
    // stored null fails too, as these enums have no absent state. The 0 returned on failure is a
    // filler that goes no further, since the failed reader makes readRecord return none.
    const auto enumIndex = [&reader](int count, const char *what) -> int {
        const auto value = reader.readNullableInt();
        if (!value) {
            return 0;
        }
        if (!*value || **value < 0 || **value >= count) {
            reader.fail(QLatin1String(what) + QStringLiteral(" index out of range"));
            return 0;
        }
        return int(**value);
    };

    if (auto id = reader.readNullableInt()) {
        r.id = *id;
    }
    if (auto symbol = reader.readNullableText()) {
        r.symbol = symbol->value_or(QString());
    }
    doubleInto(r.quantity);
    textInto(r.openTime);
    textInto(r.closeTime);
    textInto(r.ticketNo);
    r.side = HistoryOrderSide(enumIndex(kHistoryOrderSideCount, "side"));
    r.status = HistoryOrderStatus(enumIndex(kHistoryOrderStatusCount, "status"));
    doubleInto(r.closedQuantity);
    if (auto commission = reader.readNullableNumber()) {
        r.commission = *commission;
    }
    doubleInto(r.conversionRate);
    doubleInto(r.openPL);
    doubleInto(r.closedPL);
    doubleInto(r.openPrice);
    doubleInto(r.closePrice);
    doubleInto(r.swap);
    doubleInto(r.sl);
    doubleInto(r.tp);
    if (auto digits = reader.readNullableInt()) {
        // Checked while still 64 bits wide, so a huge value cannot wrap into the range when
        // narrowed to int. Both 0 and 64 are accepted, and a null leaves the field as constructed.
        if (*digits && (**digits < 0 || **digits > 64)) {
            reader.fail(QStringLiteral("price decimals out of range"));
        } else if (*digits) {
            r.digits = int(**digits);
        }
    }
    textInto(r.comment);
    // The text is copied out before the outcome is decided, so both the failing and the succeeding
    // return leave it set from the reader.
    setError(error, reader);
    if (reader.failed()) {
        return std::nullopt;
    }
    return r;
}

MessageHistoryModel MessageHistoryModelAdapter::read(QDataStream &in) const
{
    // Passed to orLogged by reference, so the text filled in by readRecord is seen there whatever
    // order the arguments are evaluated in.
    QString error;
    return orLogged(readRecord(in, &error), in, error, "history row");
}

// ---- HistoryDepositWithdrawModel -------------------------------------------------------------

void HistoryDepositWithdrawModelAdapter::write(QDataStream &out, const HistoryDepositWithdrawModel &r) const
{
    RecordValueWriter w(out);
    // Must equal the number of index and value pairs below: 0 to 2, eight texts at 3 to 10, the
    // dividend at 11 and ccy at 12 make 13.
    w.writeByte(kFieldCount);
    w.writeByte(0);
    w.writeInt(r.no);
    w.writeByte(1);
    w.writeText(r.agent);
    w.writeByte(2);
    w.writeDouble(r.amount);
    // The position in this array fixes the stored index: id is 3, txntime 4, and so on up to
    // comment at 10. readRecord repeats these numbers by hand, so a new text must not be put in
    // the middle.
    const std::optional<QString> texts[] = {r.id,      r.txntime,  r.type,       r.txndate,
                                            r.account, r.dateTime, r.recordType, r.comment};
    quint8 index = 3;
    for (const std::optional<QString> &text : texts) {
        w.writeByte(index++);
        w.writeText(text);
    }
    w.writeByte(11);
    if (r.dividend) {
        w.writeRecord(dividendAdapter(), *r.dividend);
    } else {
        w.writeNull();
    }
    w.writeByte(12);
    w.writeText(r.ccy);
}

std::optional<HistoryDepositWithdrawModel> HistoryDepositWithdrawModelAdapter::readRecord(QDataStream &in,
                                                                                          QString *error)
{
    RecordValueReader reader(in, nestedAdapter);
    const std::optional<QHash<int, RecordValue>> values = readNumbered(reader);
    HistoryDepositWithdrawModel r;
    if (values) {
        // Stands for an index that was not stored, so a missing field is treated just like a
        // stored null.
        const RecordValue none;
        const auto text = [&](int index, std::optional<QString> &field) {
            const auto value = RecordValueReader::asText(values->value(index, none));
            // Both arms of the conditional must be void because fail returns nothing, hence the
            // cast on the assignment.
            value ? void(field = *value) : reader.fail(fieldError(index, "a text"));
        };
        if (const auto no = RecordValueReader::asInt(values->value(0, none))) {
            r.no = *no;
        } else {
            reader.fail(fieldError(0, "an int"));
        }
        text(1, r.agent);
        if (const auto amount = RecordValueReader::asDouble(values->value(2, none), false)) {
            r.amount = *amount;
        } else {
            reader.fail(fieldError(2, "a floating number"));
        }
        text(3, r.id);
        text(4, r.txntime);
        text(5, r.type);
        text(6, r.txndate);
        text(7, r.account);
        text(8, r.dateTime);
        text(9, r.recordType);
        text(10, r.comment);
        const RecordValue dividend = values->value(11, none);
        // The type id is checked before the static cast, which does no check of its own. The
        // dividend is then copied out of the shared record.
        if (const auto *nested = std::get_if<RecordValueRecord>(&dividend);
            nested && nested->typeId == int(RecordTypeId::dividend)) {
            r.dividend = *std::static_pointer_cast<Dividend>(nested->record);
        } else if (!std::holds_alternative<std::monostate>(dividend)) {
            // A null simply leaves the dividend unset; a text, a number or a record of another
            // type fails the whole movement.
            reader.fail(fieldError(11, "a dividend"));
        }
        text(12, r.ccy);
    }
    setError(error, reader);
    if (reader.failed()) {
        return std::nullopt;
    }
    return r;
}

HistoryDepositWithdrawModel HistoryDepositWithdrawModelAdapter::read(QDataStream &in) const
{
    QString error;
    return orLogged(readRecord(in, &error), in, error, "money movement");
}

// ---- Dividend --------------------------------------------------------------------------------

void DividendAdapter::write(QDataStream &out, const Dividend &record) const
{
    RecordValueWriter w(out);
    w.writeByte(quint8(Dividend::kFieldCount));
    // Absent texts are written too, as null, so the pairs match the count byte.
    for (int i = 0; i < Dividend::kFieldCount; ++i) {
        w.writeByte(quint8(i));
        w.writeText(record.value(i));
    }
}

std::optional<Dividend> DividendAdapter::readRecord(QDataStream &in, QString *error)
{
    RecordValueReader reader(in);
    const std::optional<QHash<int, RecordValue>> values = readNumbered(reader);
    Dividend r;
    if (values) {
        // Stops at the first bad text, so the error names that field and not a later one.
        for (int i = 0; i < Dividend::kFieldCount && !reader.failed(); ++i) {
            const auto text = RecordValueReader::asText(values->value(i, RecordValue{}));
            text ? r.setValue(i, *text) : reader.fail(fieldError(i, "a text"));
        }
    }
    setError(error, reader);
    if (reader.failed()) {
        return std::nullopt;
    }
    return r;
}

Dividend DividendAdapter::read(QDataStream &in) const
{
    QString error;
    return orLogged(readRecord(in, &error), in, error, "dividend");
}
