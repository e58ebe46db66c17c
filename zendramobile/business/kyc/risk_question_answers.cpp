/*
 * Maps one answer to JSON and back through a single table that mixes typed members with raw
 * values.
 */
#include "business/kyc/risk_question_answers.h"

namespace {

using E = RiskQuestionAnswers;
// score, questionsHided, createTime and updateTime are QVariant, so code using them has to check
// the type held; unset means an invalid QVariant there, not an empty optional.
constexpr EntityJson::Field<E> kFields[] = {
    EntityJson::field<&E::id>("id"),
    EntityJson::field<&E::questionId>("question_id"),
    EntityJson::field<&E::answer>("answer"),
    EntityJson::field<&E::sort>("sort"),
    EntityJson::field<&E::score>("score"),
    EntityJson::field<&E::status>("status"),
    EntityJson::field<&E::editable>("editable"),
    EntityJson::field<&E::questionsHided>("questions_hided"),
    EntityJson::field<&E::createTime>("create_time"),
    EntityJson::field<&E::updateTime>("update_time"),
    EntityJson::field<&E::editContent>("editContent"),
};

} // namespace

RiskQuestionAnswers RiskQuestionAnswers::fromJson(const QVariantMap &json)
{
    return EntityJson::read<E>(kFields, json);
}

void RiskQuestionAnswers::writeJson(JsonWriter &writer) const
{
    EntityJson::write<E>(kFields, *this, writer);
}
