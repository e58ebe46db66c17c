#pragma once

#include "business/kyc/risk_question_answers.h"

// One question of the risk questionnaire with its answers.
struct RiskQuestionEntity
{
    std::optional<qint64> id;                          // "id"
    std::optional<qint64> mainId;                      // "main_id"
    std::optional<QString> largeTitle;                 // "large_title"
    std::optional<QString> subject;                    // "subject"
    std::optional<QString> prompt;                     // "prompt"
    std::optional<qint64> sort;                        // "sort"
    std::optional<qint64> status;                      // "status"
    std::optional<bool> isSingle;                      // "is_single"
    QVariant createTime;                               // "create_time"
    QVariant updateTime;                               // "update_time"
    std::optional<QList<RiskQuestionAnswers>> answers; // "answers"
    std::optional<QStringList> chooseAnswerId;         // "chooseAnswerId"

    // None (logged) when "answers" or "chooseAnswerId" is present but not a list.
    static std::optional<RiskQuestionEntity> fromJson(const QVariantMap &json);
    void writeJson(JsonWriter &writer) const;
    QByteArray toJson() const { return EntityJson::text(*this); }

    bool operator==(const RiskQuestionEntity &) const = default;
};
