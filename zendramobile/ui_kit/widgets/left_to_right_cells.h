#pragma once

#include <QRectF>
#include <QString>
#include <QStringView>
#include <QStyledItemDelegate>

class QPainter;

// Numbers, prices, amounts, times and Latin names read left to right in
// every language. Laid out in a right-to-left paragraph, the bidi rules move
// a leading minus to the far side of the digits ("-12.00" shows as "12.00-")
// and swap the date and the time of "2026-01-02 10:00:00".
namespace LeftToRightText {

// True when the text holds no right-to-left letter, so it reads correctly
// only when laid out left to right.
bool readsLeftToRight(QStringView text);

// For a label that mixes Arabic words with numbers ("...: -12.00 ..."): the
// text with every number (its sign, separators and a trailing "%" included)
// made a left-to-right isolate (U+2066 ... U+2069). A text without
// right-to-left letters comes back unchanged. Only for what is shown: keep
// the plain text for anything copied, stored or compared.
QString isolateNumbers(const QString &text);

// Draws a one-line cell text into the box by the painter's layout direction:
// a text without right-to-left letters left to right (on the side the
// alignment gives in that direction), numbers inside an Arabic text
// isolated.
void drawCellText(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text);

} // namespace LeftToRightText

// The cell delegate of the terminal's tables: a cell text without
// right-to-left letters is laid out left to right, while it keeps the side of
// the cell the table's layout direction gives it (a number on the trailing
// edge stays at the left in Arabic). Texts with Arabic letters keep the
// table's direction, with their numbers isolated. Only the painting changes: the model's texts (copied,
// exported, compared) stay as they are.
class LeftToRightCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
