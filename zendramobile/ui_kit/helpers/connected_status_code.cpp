#include "ui_kit/helpers/connected_status_code.h"

ConnectedStatusCode &ConnectedStatusCode::instance()
{
    static ConnectedStatusCode code;
    return code;
}

void ConnectedStatusCode::resetForTest()
{
    instance().setValue(connected);
}

void ConnectedStatusCode::setValue(int value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT valueChanged(value);
}
