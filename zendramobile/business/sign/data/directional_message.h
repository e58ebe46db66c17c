#pragma once

#include <QString>
#include <Qt>

#include <optional>

class AppConfigs;

// A message for an error line, with the writing direction it must keep when
// one is fixed (server texts in English inside an Arabic layout); none means
// the direction of the surrounding layout.
struct DirectionalMessage
{
    QString message;
    std::optional<Qt::LayoutDirection> direction;

    // Right (absolute) for a message fixed left to right while the
    // application is laid out right to left (the direction of `configs`), so
    // it lines up with the layout's start edge; the start edge (leading)
    // otherwise.
    Qt::Alignment textAlignStart(const AppConfigs &configs) const;

    bool operator==(const DirectionalMessage &) const = default;
};
