/*
 * Reads the user record from a parsed JSON object and writes it back under the same keys. Both
 * directions walk keys(), so that one list decides which members exist and in which order they are
 * written. Plain members sit in one hash of texts, while the three list members have fields of
 * their own and are told apart by key. JsonConvert can build both types by name once
 * registerJsonConverters() has run.
 */
#include "business/asset/bo_users_entity.h"

#include "generated/json/json_convert.h"
#include "zendra_mds/util/json_writer.h"

namespace {

// Reading, writing and isListKey() compare against these three, so each has to match its spelling
// in keys(), or the member would be handled as text.
const QString kStockAccountInfos = QStringLiteral("stockAccountInfos");
const QString kCryptoRights = QStringLiteral("loginCryptoSubTypeRights");
const QString kFutureRights = QStringLiteral("loginFutureSubTypeRights");

std::optional<QString> textOf(const QVariant &value)
{
    // A missing key and a JSON null both end as unset.
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return JsonConvert::instance().convert<QString>(value);
}

std::optional<QVariantList> listOf(const QVariantMap &json, const QString &key)
{
    const QVariant value = json.value(key);
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    // toList() would quietly turn a text into an empty list, so the type is checked first. A real
    // empty list passes and stays distinct from a missing one: it is written back as an empty
    // array, the missing one as null.
    if (value.typeId() != QMetaType::QVariantList) {
        throw BoUsersEntityTypeError("BoUsersEntity: \"" + key.toStdString() + "\" is not a list");
    }
    return value.toList();
}

QByteArray finished(const JsonWriter &writer)
{
    const JsonText text = writer.finish();
    // A writer that reports an error yields an empty array, so callers can tell failure by
    // isEmpty().
    return text.ok() ? text.text : QByteArray();
}

} // namespace

BoUsersStockAccountInfos BoUsersStockAccountInfos::fromJson(const QVariantMap &json)
{
    BoUsersStockAccountInfos entry;
    entry.account = textOf(json.value(QStringLiteral("account")));
    entry.countrycode = textOf(json.value(QStringLiteral("countrycode")));
    entry.initmargin = textOf(json.value(QStringLiteral("initmargin")));
    entry.maintmargin = textOf(json.value(QStringLiteral("maintmargin")));
    entry.regtmargin = textOf(json.value(QStringLiteral("regtmargin")));
    entry.smaenabled = textOf(json.value(QStringLiteral("smaenabled")));
    return entry;
}

void BoUsersStockAccountInfos::write(JsonWriter &writer) const
{
    // Writes into the caller's writer, so an entry can stand alone in toJson() or inside the
    // record's array.
    writer.beginObject();
    writer.key("account").optional(account);
    writer.key("countrycode").optional(countrycode);
    writer.key("initmargin").optional(initmargin);
    writer.key("maintmargin").optional(maintmargin);
    writer.key("regtmargin").optional(regtmargin);
    writer.key("smaenabled").optional(smaenabled);
    writer.endObject();
}

QByteArray BoUsersStockAccountInfos::toJson() const
{
    JsonWriter writer;
    write(writer);
    return finished(writer);
}

const QStringList &BoUsersEntity::keys()
{
    // Built on the first call and shared from then on. The compiler joins the pieces into one
    // text, so each piece but the last must end in a blank: without it two keys would merge into
    // one, and a blank at the very end would add an empty key.
    static const QStringList list =
        QStringLiteral(
            "zdsToken zqsToken noassignednode id login password domain "
            "allowacctentry enable viewonly inreport ecp creditaccount ntgroup "
            "quoteservice logintype mobility primebroker primebroker2 pb2giveupas targetID "
            "assignednode logincategory giveupasacct depositccy scripting metals stock "
            "cfd cfdindice cfdcrypto cfdfutures cfdstock suspendonliquidation disableautoliquidation "
            "swaprate fx fxinitmargin fxmaintmargin fxliquidmargin fxincrementalamount trailingpl "
            "maxposqtypersymbol maxorderpersymbol maxordernumpersymbol maxfxposvalue maxdailydrawdown "
            "minequity "
            "maxfxposvalue_expirydate "
            "maxmarginutilized trademode changetomanualliquidationonlargeposition "
            "enforceonlyadmintocoveronliquidation tier2marginstartingafterthisvalue tier2marginmultiplier "
            "tier3marginstartingafterthisvalue "
            "tier3marginmultiplier forwards creditsettletype firstname middlename lastname birthday "
            "ssn clearingacct nfa_id companyname phone email street "
            "city state zip country invitationcode nationality highriskflag "
            "uspersonflag idtype_p issuecountry_p idtype_s idno_s issuecountry_s statement_password "
            "tradeexecutionnotification fxperunitfee fxbaseusdamount cfdperunitfee cfdbaseusdamount "
            "cfdfeebyshare "
            "cfdfeeminpershare "
            "cfdfeeinccy orderserver agencybroker manageuser depositwithdraw controller zqsnodeid "
            "stockAccountInfos loginCryptoSubTypeRights crypto cryptospotmargin futures "
            "loginFutureSubTypeRights "
            "enableAPIKey apiKeyNumber enableAutoHedging throttle_ms in_regulatory_report")
            .split(QLatin1Char(' '));
    return list;
}

bool BoUsersEntity::isListKey(const QString &key)
{
    return key == kStockAccountInfos || key == kCryptoRights || key == kFutureRights;
}

std::optional<QString> BoUsersEntity::text(const QString &key) const
{
    const auto found = m_texts.constFind(key);
    return found == m_texts.cend() ? std::nullopt : std::optional<QString>(*found);
}

void BoUsersEntity::setText(const QString &key, std::optional<QString> value)
{
    // Refused keys are ignored without an error. This keeps the hash down to known text keys, so
    // toJson() leaves none of its entries out.
    if (isListKey(key) || !keys().contains(key)) {
        return;
    }
    if (value) {
        m_texts.insert(key, *value);
    } else {
        // Unsetting removes the entry instead of storing an empty text, so the member is written
        // as null.
        m_texts.remove(key);
    }
}

BoUsersEntity BoUsersEntity::fromJson(const QVariantMap &json)
{
    BoUsersEntity record;
    // The walk goes over the known keys and not over the input, so members outside keys() are not
    // looked at. If a list member throws, the half-filled local record is dropped.
    for (const QString &key : keys()) {
        if (key == kStockAccountInfos) {
            if (const std::optional<QVariantList> list = listOf(json, key)) {
                QList<BoUsersStockAccountInfos> entries;
                for (const QVariant &element : *list) {
                    // An element that is no object keeps its place as an empty entry.
                    entries << (element.typeId() == QMetaType::QVariantMap
                                    ? BoUsersStockAccountInfos::fromJson(element.toMap())
                                    : BoUsersStockAccountInfos());
                }
                record.stockAccountInfos = entries;
            }
        } else if (key == kCryptoRights) {
            record.loginCryptoSubTypeRights = listOf(json, key);
        } else if (key == kFutureRights) {
            record.loginFutureSubTypeRights = listOf(json, key);
        } else {
            record.setText(key, textOf(json.value(key)));
        }
    }
    return record;
}

QByteArray BoUsersEntity::toJson() const
{
    JsonWriter writer;
    writer.beginObject();
    for (const QString &key : keys()) {
        // Once the key is out, each branch has to write exactly one value, null included, or the
        // keys and values no longer pair up.
        writer.key(key.toStdString());
        if (key == kStockAccountInfos) {
            if (!stockAccountInfos) {
                writer.null();
                continue;
            }
            writer.beginArray();
            for (const BoUsersStockAccountInfos &entry : *stockAccountInfos) {
                // An empty entry becomes an object with six nulls, so the length of the list and
                // the positions in it survive.
                entry.write(writer);
            }
            writer.endArray();
        } else if (key == kCryptoRights || key == kFutureRights) {
            const std::optional<QVariantList> &list =
                key == kCryptoRights ? loginCryptoSubTypeRights : loginFutureSubTypeRights;
            if (list) {
                writer.variant(*list);
            } else {
                writer.null();
            }
        } else {
            writer.optional(text(key));
        }
    }
    writer.endObject();
    return finished(writer);
}

void BoUsersEntity::registerJsonConverters()
{
    // The converters catch nothing, so a BoUsersEntityTypeError from fromJson() leaves them.
    JsonConvert &convert = JsonConvert::instance();
    convert.registerConverter<BoUsersEntity>(QStringLiteral("BoUsersEntity"), [](const QVariantMap &json) {
        return BoUsersEntity::fromJson(json);
    });
    convert.registerConverter<BoUsersStockAccountInfos>(
        QStringLiteral("BoUsersStockAccountInfos"),
        [](const QVariantMap &json) { return BoUsersStockAccountInfos::fromJson(json); });
}
