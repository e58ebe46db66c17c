/*
 * Stores a new value before announcing it; equal values stay silent.
 */
#include "ui_kit/helpers/connected_status_code.h"

void ConnectedStatusCode::setValue(int value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT valueChanged(value);
}
