#pragma once

#include <QDataStream>

#include <memory>
#include <typeinfo>

// Type ids of the records the program keeps; they are written with every
// record and must never change.
enum class RecordTypeId : int {
    messageHistory = 0,         // MessageHistoryModel (account and activity books)
    pfx = 1,                    // PFXModel (sign-in certificates)
    historyDepositWithdraw = 2, // HistoryDepositWithdrawModel (account and activity books)
    dividend = 3,               // Dividend (account and activity books)
    cacheSymbol = 4,            // CacheSymbolModel (market watch)
};

// Reads and writes one record type for the record store. The subsystem that
// owns a record derives from RecordAdapter<T>, writes the members in a fixed
// order and registers the adapter with DatabaseManager::registerAdapter.
class RecordAdapterBase
{
public:
    virtual ~RecordAdapterBase() = default;
    virtual int typeId() const = 0;
    virtual const std::type_info &recordType() const = 0;
    virtual void writeErased(QDataStream &out, const void *record) const = 0;
    virtual std::shared_ptr<void> readErased(QDataStream &in) const = 0;
};

template<class T>
class RecordAdapter : public RecordAdapterBase
{
public:
    // Members in a fixed order; a reader that meets a short or damaged stream
    // leaves the stream's status set and the record is skipped.
    virtual void write(QDataStream &out, const T &record) const = 0;
    virtual T read(QDataStream &in) const = 0;

    const std::type_info &recordType() const final { return typeid(T); }
    void writeErased(QDataStream &out, const void *record) const final
    {
        write(out, *static_cast<const T *>(record));
    }
    std::shared_ptr<void> readErased(QDataStream &in) const final { return std::make_shared<T>(read(in)); }
};
