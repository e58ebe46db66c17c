/*
 * Registers eleven record types, the nested list elements as well as the records that hold them,
 * each under a text name.
 */
#include "business/kyc/kyc_json_converters.h"

#include "business/kyc/kyc_address_entity.h"
#include "business/kyc/kyc_bank_info_save_entity.h"
#include "business/kyc/kyc_contact_info_save_entity.h"
#include "business/kyc/kyc_image_history_data_entity.h"
#include "business/kyc/kyc_personal_cert_type_entity.h"
#include "business/kyc/kyc_personal_info_save_entity.h"
#include "business/kyc/risk_question_entity.h"
#include "business/kyc/upload_img_entity.h"

// The name is a literal apart from the type argument, so renaming a type does not change the name
// it is registered under; the two are kept in step by hand.
void KycJsonConverters::registerAll()
{
    EntityJson::registerConverter<KycBankInfoSaveEntity>(QStringLiteral("KycBankInfoSaveEntity"));
    EntityJson::registerConverter<KycContactInfoSaveEntity>(QStringLiteral("KycContactInfoSaveEntity"));
    EntityJson::registerConverter<KycAddressEntity>(QStringLiteral("KycAddressEntity"));
    // The fromJson of this type returns an optional, while that of KycImageHistoryEntity below
    // returns a plain entity; both forms are registered by the same call.
    EntityJson::registerConverter<KycImageHistoryDataEntity>(QStringLiteral("KycImageHistoryDataEntity"));
    EntityJson::registerConverter<KycImageHistoryEntity>(QStringLiteral("KycImageHistoryEntity"));
    EntityJson::registerConverter<KycPersonalCertTypeEntity>(QStringLiteral("KycPersonalCertTypeEntity"));
    // The header of this type comes in through kyc_personal_cert_type_entity.h, as that of
    // RiskQuestionAnswers does through risk_question_entity.h.
    EntityJson::registerConverter<KycPersonalCertTypePhotos>(QStringLiteral("KycPersonalCertTypePhotos"));
    EntityJson::registerConverter<KycPersonalInfoSaveEntity>(QStringLiteral("KycPersonalInfoSaveEntity"));
    EntityJson::registerConverter<RiskQuestionEntity>(QStringLiteral("RiskQuestionEntity"));
    EntityJson::registerConverter<RiskQuestionAnswers>(QStringLiteral("RiskQuestionAnswers"));
    EntityJson::registerConverter<UploadImgEntity>(QStringLiteral("UploadImgEntity"));
}
