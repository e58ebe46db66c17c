/*
 * Maps a question and its nested answers to JSON and back through one table.
 */
#include "business/kyc/risk_question_entity.h"

namespace {

using E = RiskQuestionEntity;
// chooseAnswerId holds texts while RiskQuestionAnswers::id is a whole number, so matching a choice
// to its answer takes a conversion, such as "12" to 12.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::mainId>("main_id"),
    EntityJson::field<&E::largeTitle>("large_title"),
    EntityJson::field<&E::subject>("subject"),
    EntityJson::field<&E::prompt>("prompt"),
    EntityJson::field<&E::sort>("sort"),
    EntityJson::field<&E::status>("status"),
    EntityJson::field<&E::isSingle>("is_single"),
    EntityJson::field<&E::createTime>("create_time"),
    EntityJson::field<&E::updateTime>("update_time"),
    EntityJson::field<&E::answers>("answers"),
    EntityJson::field<&E::chooseAnswerId>("chooseAnswerId"),
};

} // namespace

// One bad list loses the whole question: with a good "answers" but a number under
// "chooseAnswerId", the result is none.
std::optional<RiskQuestionEntity> RiskQuestionEntity::fromJson(const QVariantMap &json)
{
    return EntityJson::tryRead<E>(kFields, json, "RiskQuestionEntity");
}

void RiskQuestionEntity::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
