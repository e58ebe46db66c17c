/*
 * Chooses the alignment of an error line by comparing its fixed direction with the application's
 * layout direction.
 */
#include "business/sign/data/directional_message.h"

#include "app/global/app_configs.h"

Qt::Alignment DirectionalMessage::textAlignStart(const AppConfigs &configs) const
{
    // Qt swaps left and right alignment in a right-to-left layout unless AlignAbsolute is set, so
    // without that flag AlignRight would put the text on the left.
    if (direction == Qt::LeftToRight && configs.directionMode == DirectionMode::dRTL) {
        return Qt::AlignRight | Qt::AlignAbsolute;
    }
    return Qt::AlignLeading;
}
