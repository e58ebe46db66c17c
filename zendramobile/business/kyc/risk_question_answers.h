#pragma once

#include "business/common/back_office/entity_json.h"

// One answer of a risk question. The "any" members keep the JSON value as received.
struct RiskQuestionAnswers
{
    std::optional<qint64> id;           // "id"
    std::optional<qint64> questionId;   // "question_id"
    std::optional<QString> answer;      // "answer"
    std::optional<qint64> sort;         // "sort"
    QVariant score;                     // "score"
    std::optional<qint64> status;       // "status"
    std::optional<bool> editable;       // "editable"
    QVariant questionsHided;            // "questions_hided"
    QVariant createTime;                // "create_time"
    QVariant updateTime;                // "update_time"
    std::optional<QString> editContent; // "editContent"

    static RiskQuestionAnswers fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const RiskQuestionAnswers &) const = default;
};
