#pragma once

#include "common/storage/session_account_info.h"
#include "zendra_mds/business/account_info.h"

#include <memory>

// Lets Session hold the trading-server client's account information: Session
// knows only SessionAccountInfo, the views above cast it back with unwrap().
// The adapter shares the record, so Session always sees its current values.
class AccountInfoSessionAdapter final : public SessionAccountInfo
{
public:
    explicit AccountInfoSessionAdapter(AccountInfoPtr info);

    static std::shared_ptr<SessionAccountInfo> wrap(const AccountInfoPtr &info);
    // The record behind what Session holds, or nullptr.
    static AccountInfoPtr unwrap(const std::shared_ptr<SessionAccountInfo> &held);

    const AccountInfoPtr &accountInfo() const { return m_info; }

    QString accountLogin() const override;
    std::optional<bool> viewOnlySetting() const override;
    double minQtySetting() const override;
    void clear() override;

private:
    AccountInfoPtr m_info;
};
