#include "common/widgets/left_to_right_cells.h"

#include <QRegularExpression>
#include <QStyle>

bool LeftToRightText::readsLeftToRight(QStringView text)
{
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

void LeftToRightCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->direction != Qt::RightToLeft || !LeftToRightText::readsLeftToRight(option->text)) {
        return;
    }
    // Fix the side first (leading and trailing turn into right and left),
    // then lay the text itself out left to right.
    option->displayAlignment = QStyle::visualAlignment(Qt::RightToLeft, option->displayAlignment);
    option->direction = Qt::LeftToRight;
}
