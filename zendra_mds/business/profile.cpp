/*
 * Turns a JSON object of preferences into optional fields, and turns the present ones back into a
 * map or JSON text. The constructor reads each key with the accessor for its type, while two
 * fields stay raw QVariant values and two become nested maps. Both outputs go through
 * forEachPresent, which holds the single list of output keys, so they cannot differ in which
 * fields they carry. A field added to the struct needs a line in the constructor and one in that
 * visitor.
 */
#include "zendra_mds/business/profile.h"

#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"

namespace {

// An absent key gives an invalid QVariant, which is the mark forEachPresent tests with isValid().
QVariant kept(const JsonObject &object, std::string_view key)
{
    const auto member = object.value(key);
    return member ? member->toVariant() : QVariant();
}

// An absent member gives nullopt, while an empty object gives an engaged optional with an empty
// map, so the two stay apart.
std::optional<QVariantMap> objectMember(const JsonObject &object, std::string_view key)
{
    if (const auto member = object.optObject(key)) {
        return member->toVariantMap();
    }
    return std::nullopt;
}

// Visits the present fields in their order with (key, QVariant).
template<typename Fn>
void forEachPresent(const Profile &p, Fn fn)
{
    auto put = [&fn](const char *key, const auto &field) {
        // This tests presence, not the value: an isTradeByLots holding false is still passed on,
        // and only an empty optional is left out.
        if (field) {
            fn(key, QVariant::fromValue(*field));
        }
    };
    if (p.alertTransparent.isValid()) {
        fn("alertTransparent", p.alertTransparent);
    }
    put("sltpType", p.sltpType);
    put("isTradeByLots", p.isTradeByLots);
    put("priceIncrement", p.priceIncrement);
    if (p.alertAppearSec.isValid()) {
        fn("alertAppearSec", p.alertAppearSec);
    }
    put("language", p.language);
    put("chartDays", p.chartDays);
    put("isShowTradeLevels", p.isShowTradeLevels);
    put("isShowEntryTips", p.isShowEntryTips);
    put("isRefreshOrderBox", p.isRefreshOrderBox);
    put("isShowOrderConfirm", p.isShowOrderConfirm);
    put("isShowNewsUpdate", p.isShowNewsUpdate);
    put("theme", p.theme);
    put("timezoneCity", p.timezoneCity);
    put("isShowAskLine", p.isShowAskLine);
    put("marketDepth", p.marketDepth);
    put("oneClickTrading", p.oneClickTrading);
    put("priceAlertJson", p.priceAlertJson);
    put("personalPreferenceJson", p.personalPreferenceJson);
    put("symbolListJson", p.symbolListJson);
}

} // namespace

Profile::Profile(const JsonObject &object)
{
    alertTransparent = kept(object, "alertTransparent");
    sltpType = object.optInteger("sltpType");
    isTradeByLots = object.optBool("isTradeByLots");
    priceIncrement = object.optInteger("priceIncrement");
    alertAppearSec = kept(object, "alertAppearSec");
    language = object.optText("language");
    chartDays = object.optInteger("chartDays");
    isShowTradeLevels = object.optBool("isShowTradeLevels");
    isShowEntryTips = object.optBool("isShowEntryTips");
    isRefreshOrderBox = object.optBool("isRefreshOrderBox");
    isShowOrderConfirm = object.optBool("isShowOrderConfirm");
    isShowNewsUpdate = object.optBool("isShowNewsUpdate");
    theme = object.optText("theme");
    timezoneCity = object.optText("timezoneCity");
    isShowAskLine = object.optBool("isShowAskLine");
    marketDepth = object.optText("marketDepth");
    oneClickTrading = object.optBool("oneClickTrading");
    priceAlertJson = object.optText("priceAlertJson");
    personalPreferenceJson = objectMember(object, "personalPreferenceJson");
    symbolListJson = objectMember(object, "symbolListJson");
}

QVariantMap Profile::toMap() const
{
    QVariantMap map;
    // QVariantMap sorts by key, so the visiting order is lost here; toString keeps it.
    forEachPresent(*this,
                   [&map](const char *key, const QVariant &value) { map.insert(QLatin1String(key), value); });
    return map;
}

QByteArray Profile::toString() const
{
    JsonWriter w;
    w.beginObject();
    forEachPresent(*this, [&w](const char *key, const QVariant &value) { w.key(key).variant(value); });
    w.endObject();
    return w.finish().text;
}

void Profile::clear()
{
    // The optionals stay engaged, so toMap still returns both keys afterwards, each with an empty
    // map. The other fields keep their values.
    if (personalPreferenceJson) {
        personalPreferenceJson->clear();
    }
    if (symbolListJson) {
        symbolListJson->clear();
    }
}
