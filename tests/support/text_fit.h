#pragma once

// Whether the texts of a screen can be read whole: every label and button
// under a root is measured with its own font, and a text that is wider than
// the box it is drawn in, or whose drawn part is cut off by a view around it
// (a scroll area's viewport, a row narrower than its content), is reported
// with where it is. Views that paint their texts themselves are measured by
// their own tests.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace TextFit {

struct Cut
{
    QString where; // the object names from the root down, or class names where unnamed
    QString text;
    double need = 0;    // width the text needs
    double visible = 0; // width of the part that shows

    QString describe() const
    {
        return QStringLiteral("%1 \"%2\": needs %3, shows %4")
            .arg(where, text)
            .arg(need, 0, 'f', 1)
            .arg(visible, 0, 'f', 1);
    }
};

// The width a line of text needs in a font.
inline double needed(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The last few views from the root down to the widget.
inline QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList names;
    for (const QWidget *at = widget; at && at != root && names.size() < 4; at = at->parentWidget()) {
        const QString name = at->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name);
    }
    return names.join(QLatin1Char('/'));
}

// The part of `rect` (in the widget's coordinates) that the views around the
// widget let show across, in the root's coordinates: each ancestor up to the
// root clips its children to itself. Only the horizontal extent counts: rows
// below a list's fold are the design, a value pushed off its row's end is not.
inline QRect shownPart(const QWidget *widget, const QRect &rect, const QWidget *root)
{
    QRect shown(widget->mapTo(root, rect.topLeft()), rect.size());
    for (const QWidget *at = widget->parentWidget(); at; at = at->parentWidget()) {
        const QRect bounds(at->mapTo(root, QPoint(0, 0)), at->size());
        shown.setLeft(std::max(shown.left(), bounds.left()));
        shown.setRight(std::min(shown.right(), bounds.right()));
        if (at == root) {
            break;
        }
    }
    return shown;
}

// Whether a view is meant to show under the root (not hidden, not empty).
inline bool onShow(const QWidget *widget, const QWidget *root)
{
    return widget->isVisibleTo(root) && !widget->size().isEmpty();
}

// One line of text drawn into `box` with `alignment`: a Cut when it is wider
// than the box or when the views around cut what shows of it.
inline std::optional<Cut> check(const QWidget *widget, const QWidget *root, const QString &text,
                                const QFont &font, const QRect &box, Qt::Alignment alignment)
{
    const QString line = text.trimmed();
    if (line.isEmpty() || line.contains(QLatin1Char('\n'))) {
        return std::nullopt;
    }
    const double need = needed(font, line);
    const int height = int(std::ceil(QFontMetricsF(font).height()));
    const QRect drawn = QStyle::alignedRect(widget->layoutDirection(), alignment,
                                            QSize(int(std::ceil(need)), std::min(height, box.height())), box);
    const QRect shown = shownPart(widget, drawn & box, root);
    const int shownWidth = std::max(0, shown.width());
    // Half a pixel of rounding either way.
    if (need > box.width() + 1.0 || shownWidth + 1 < drawn.width()) {
        return Cut{pathOf(widget, root), line, need, double(std::min(shownWidth, box.width()))};
    }
    return std::nullopt;
}

// Every label and button under the root that does not show its text whole.
// A label cut with an ellipsis counts unless it says its whole text in its
// tooltip (the views where a cut line is the design).
inline QList<Cut> cutTexts(const QWidget *root)
{
    QList<Cut> cuts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!onShow(label, root) || label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            continue;
        }
        const QString text = label->text();
        if (text.contains(QChar(0x2026)) && !label->toolTip().isEmpty()) {
            continue;
        }
        if (text.contains(QChar(0x2026))) {
            cuts.append(Cut{pathOf(label, root), text, needed(label->font(), label->toolTip()), 0});
            continue;
        }
        const int margin = label->margin();
        QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        if (label->indent() > 0) {
            box.adjust(label->indent(), 0, 0, 0);
        }
        if (auto cut = check(label, root, text, label->font(), box, label->alignment())) {
            cuts.append(*cut);
        }
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!onShow(button, root) || button->text().isEmpty()) {
            continue;
        }
        QRect box = button->contentsRect();
        if (!button->icon().isNull()) {
            box.adjust(button->iconSize().width() + 4, 0, 0, 0);
        }
        if (auto cut = check(button, root, button->text(), button->font(), box, Qt::AlignCenter)) {
            cuts.append(*cut);
        }
    }
    return cuts;
}

// The titles and cells of a table that do not show whole in their columns
// (a column's own width; a table wider than its view scrolls by design).
// `padding`: the room the table's look keeps around a text in a column.
inline QList<Cut> cutCells(const QTableView *table, const QWidget *root, int padding = 8)
{
    QList<Cut> cuts;
    const QAbstractItemModel *model = table->model();
    const QHeaderView *header = table->horizontalHeader();
    if (!model || !onShow(table, root)) {
        return cuts;
    }
    const QString where = pathOf(table, root);
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) <= 0) {
            continue;
        }
        const int room = header->sectionSize(section) - padding;
        const QString title = model->headerData(section, Qt::Horizontal).toString();
        int marker = 0;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section) {
            marker = 17;
        }
        // A title may take two lines, its words whole.
        const QFontMetricsF metrics(header->font());
        const QRectF wrapped =
            metrics.boundingRect(QRectF(0, 0, room - marker, 1e4), Qt::TextWordWrap, title);
        if (!header->isHidden() && !title.isEmpty() &&
            (wrapped.width() > room - marker + 1.0 || wrapped.height() > 2 * metrics.lineSpacing() + 1)) {
            cuts.append(Cut{where + QStringLiteral(" title"), title, needed(header->font(), title) + marker,
                            double(room)});
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, section).data(Qt::DisplayRole).toString();
            const double need = needed(table->font(), text);
            if (!text.isEmpty() && !text.contains(QLatin1Char('\n')) && need > room + 1.0) {
                cuts.append(Cut{where + QStringLiteral(" cell"), text, need, double(room)});
            }
        }
    }
    return cuts;
}

inline QString describe(const QList<Cut> &cuts)
{
    QStringList lines;
    for (const Cut &cut : cuts) {
        lines << cut.describe();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace TextFit
