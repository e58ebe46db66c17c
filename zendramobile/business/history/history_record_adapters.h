#pragma once

#include "business/history/history_records.h"
#include "core/storage/record_adapter.h"

#include <QDataStream>

#include <optional>

// The record store's layouts of the history records. Every value goes through
// the store's typed value writer (RecordValueWriter), so absent values are
// written as the null value.
//
// MessageHistoryModel (type id 0): the twenty fields in a fixed order, with no
// count and no field numbers; the side and the status as their indexes.
class MessageHistoryModelAdapter final : public RecordAdapter<MessageHistoryModel>
{
public:
    int typeId() const override { return int(RecordTypeId::messageHistory); }
    void write(QDataStream &out, const MessageHistoryModel &record) const override;
    MessageHistoryModel read(QDataStream &in) const override;
    // None when the data are short or of the wrong kinds; error says why.
    static std::optional<MessageHistoryModel> readRecord(QDataStream &in, QString *error = nullptr);
};

// HistoryDepositWithdrawModel (type id 2): a count byte (13), then each field
// as its index byte and its value; the dividend as a nested record or null.
// A reader keeps the last value of each index and ignores indexes it does not
// know, so a layout with fewer or more fields still reads.
class HistoryDepositWithdrawModelAdapter final : public RecordAdapter<HistoryDepositWithdrawModel>
{
public:
    static constexpr quint8 kFieldCount = 13;
    int typeId() const override { return int(RecordTypeId::historyDepositWithdraw); }
    void write(QDataStream &out, const HistoryDepositWithdrawModel &record) const override;
    HistoryDepositWithdrawModel read(QDataStream &in) const override;
    static std::optional<HistoryDepositWithdrawModel> readRecord(QDataStream &in, QString *error = nullptr);
};

// Dividend (type id 3): a count byte (15), then each text as its index byte
// and its value.
class DividendAdapter final : public RecordAdapter<Dividend>
{
public:
    int typeId() const override { return int(RecordTypeId::dividend); }
    void write(QDataStream &out, const Dividend &record) const override;
    Dividend read(QDataStream &in) const override;
    static std::optional<Dividend> readRecord(QDataStream &in, QString *error = nullptr);
};
