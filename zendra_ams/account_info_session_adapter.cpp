/*
 * Presents an AccountInfo through the SessionAccountInfo interface and recovers it again, reading
 * the live object on each call and giving neutral values when there is none.
 */
#include "zendra_ams/account_info_session_adapter.h"

AccountInfoSessionAdapter::AccountInfoSessionAdapter(AccountInfoPtr info)
    : m_info(std::move(info))
{}

std::shared_ptr<SessionAccountInfo> AccountInfoSessionAdapter::wrap(const AccountInfoPtr &info)
{
    return info ? std::make_shared<AccountInfoSessionAdapter>(info) : nullptr;
}

AccountInfoPtr AccountInfoSessionAdapter::unwrap(const std::shared_ptr<SessionAccountInfo> &held)
{
    const auto *adapter = dynamic_cast<const AccountInfoSessionAdapter *>(held.get());
    // Null for an empty pointer and for any other SessionAccountInfo implementation.
    return adapter ? adapter->m_info : nullptr;
}

QString AccountInfoSessionAdapter::accountLogin() const
{
    return m_info ? m_info->login : QString();
}

std::optional<bool> AccountInfoSessionAdapter::viewOnlySetting() const
{
    return m_info ? m_info->setting.viewonly : std::nullopt;
}

double AccountInfoSessionAdapter::minQtySetting() const
{
    return m_info ? m_info->setting.minQtyOnOrdEntry : 0;
}

void AccountInfoSessionAdapter::clear()
{
    if (m_info) {
        // Clears the wrapped object itself, so others holding it see the change.
        m_info->clear();
    }
}
