/*
 * Decides per text whether it holds right-to-left characters and lays it out to match.
 * drawCellText() does this for direct painting and the delegate for item views; both change
 * nothing unless the layout is right to left. A text without such characters is then laid out left
 * to right, and the others keep the direction but get their numbers isolated.
 */
#include "ui_kit/widgets/left_to_right_cells.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

bool LeftToRightText::readsLeftToRight(QStringView text)
{
    // One strong right-to-left character or opening control is enough; digits, punctuation and an
    // empty text count as left to right.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return false;
        default:
            break;
        }
    }
    return true;
}

QString LeftToRightText::isolateNumbers(const QString &text)
{
    if (readsLeftToRight(text)) {
        return text;
    }
    // A sign, then digits with inner separators ("1,234.56", "2026-01-02",
    // "10:00"), then an optional per-cent sign.
    static const QRegularExpression number(QStringLiteral("[-+\\x{2212}]?\\d(?:[\\d,.:/-]*\\d)?%?"));
    QString result;
    result.reserve(text.size() + 8);
    qsizetype from = 0;
    // Copies the gap before each match, then the match between its two marks. A match ends in a
    // digit or "%", so the full stop of "12." stays outside, and "2026-01-02 10:00" gives two
    // isolates.
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += QChar(0x2066);
        result += match.capturedView();
        result += QChar(0x2069);
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

void LeftToRightText::drawCellText(QPainter &painter, const QRectF &box, Qt::Alignment alignment,
                                   const QString &text)
{
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (direction != Qt::RightToLeft) {
        painter.drawText(box, int(alignment), text);
        return;
    }
    if (!readsLeftToRight(text)) {
        painter.drawText(box, int(alignment), isolateNumbers(text));
        return;
    }
    // The side is resolved for right to left, so AlignLeft becomes AlignRight; otherwise the text
    // would move to the opposite edge.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box, int(QStyle::visualAlignment(Qt::RightToLeft, alignment)), text);
    painter.setLayoutDirection(direction);
}

void LeftToRightCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->direction != Qt::RightToLeft) {
        return;
    }
    if (!LeftToRightText::readsLeftToRight(option->text)) {
        option->text = LeftToRightText::isolateNumbers(option->text);
        return;
    }
    // Fix the side first (leading and trailing turn into right and left),
    // then lay the text itself out left to right.
    option->displayAlignment = QStyle::visualAlignment(Qt::RightToLeft, option->displayAlignment);
    option->direction = Qt::LeftToRight;
}
