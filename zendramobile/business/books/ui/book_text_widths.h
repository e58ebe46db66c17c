#pragma once

#include <QFont>
#include <QString>

// How wide the books' columns must be for their texts: a title may take two
// lines (words kept whole), a cell one.
namespace BookTextWidths {

// The room a table keeps around a text in its column.
inline constexpr int kTextRoom = 16;

// The lowest width that holds the text on at most two lines, words whole.
double twoLines(const QFont &font, const QString &text);
// The flags that draw a title the way twoLines measures it.
int titleFlags(Qt::LayoutDirection direction);

} // namespace BookTextWidths
