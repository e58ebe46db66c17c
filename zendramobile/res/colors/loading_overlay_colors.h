#pragma once

#include "res/themes_utils.h"

#include <QColor>

// Colours of the loading overlay's indicator box in its dark and light styles.
class LoadingOverlayColors
{
public:
    static QColor boxBackground(LoadingOverlayStyle style);
    // Sets the light box off a light page.
    static QColor boxBorder(LoadingOverlayStyle style);
    // The turning arc and the ring it runs on.
    static QColor indicator(LoadingOverlayStyle style);
    static QColor indicatorTrack(LoadingOverlayStyle style);
};
