#pragma once

#include "core/storage/session_account_info.h"
#include "zendra_mds/business/account_info.h"

#include <memory>
#include <utility>

// The trading-server client's account information as Session holds it. It
// shares the record with the account pool, so Session always reads the
// latest values; callers above Session get the record back with account().
class SessionAccountInfoAdapter final : public SessionAccountInfo
{
public:
    explicit SessionAccountInfoAdapter(AccountInfoPtr info)
        : m_info(std::move(info))
    {}

    // The record Session holds as the current or the signed-in account's, or none.
    static AccountInfoPtr accountOf(const std::shared_ptr<SessionAccountInfo> &held)
    {
        const auto *adapter = dynamic_cast<const SessionAccountInfoAdapter *>(held.get());
        return adapter ? adapter->m_info : nullptr;
    }

    const AccountInfoPtr &account() const { return m_info; }

    QString accountLogin() const override { return m_info ? m_info->login : QString(); }
    std::optional<bool> viewOnlySetting() const override
    {
        return m_info ? m_info->setting.viewonly : std::nullopt;
    }
    double minQtySetting() const override { return m_info ? m_info->setting.minQtyOnOrdEntry : 0; }
    void clear() override
    {
        if (m_info) {
            m_info->clear();
        }
    }

private:
    AccountInfoPtr m_info;
};
