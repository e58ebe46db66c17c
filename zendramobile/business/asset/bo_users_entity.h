#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

class JsonWriter;

// One entry of the user record's "stockAccountInfos".
class BoUsersStockAccountInfos
{
public:
    std::optional<QString> account;
    std::optional<QString> countrycode;
    std::optional<QString> initmargin;
    std::optional<QString> maintmargin;
    std::optional<QString> regtmargin;
    std::optional<QString> smaenabled;

    // Never fails: values that are no text are taken in their text form.
    static BoUsersStockAccountInfos fromJson(const QVariantMap &json);
    // The six members in order, unset ones as null.
    QByteArray toJson() const;
    // The compact JSON text of toJson().
    QString toString() const { return QString::fromUtf8(toJson()); }
    void write(JsonWriter &writer) const;

    bool operator==(const BoUsersStockAccountInfos &) const = default;
};

// A "stockAccountInfos", "loginCryptoSubTypeRights" or
// "loginFutureSubTypeRights" member that is present but no list.
class BoUsersEntityTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The back office's user record of a login, as a plain record of its 109
// members, every one unset until read. Values are carried as texts, numbers
// and switches included, without meaning; the terminal reads only the
// commission members, and only from the answer itself, never through this
// record. Registered with JsonConvert as "BoUsersEntity" (and the entries as
// "BoUsersStockAccountInfos") by registerJsonConverters().
class BoUsersEntity
{
public:
    // The 109 JSON keys in their order.
    static const QStringList &keys();
    // The keys of the three list members.
    static bool isListKey(const QString &key);

    // A text member by its JSON key; none while unset (and for list keys).
    std::optional<QString> text(const QString &key) const;
    void setText(const QString &key, std::optional<QString> value);

    std::optional<QList<BoUsersStockAccountInfos>> stockAccountInfos;
    std::optional<QVariantList> loginCryptoSubTypeRights;
    std::optional<QVariantList> loginFutureSubTypeRights;

    // Throws BoUsersEntityTypeError when a list member holds no list; other
    // members with unknown keys are dropped.
    static BoUsersEntity fromJson(const QVariantMap &json);
    // All 109 members in order; unset ones as null.
    QByteArray toJson() const;

    static void registerJsonConverters();

private:
    QHash<QString, QString> m_texts;
};
