/*
 * Shows a code entry as a row of separate boxes, one per character. An invisible line edit
 * covering the whole widget takes focus, typing and pasting, and paintEvent draws its text into
 * the boxes. Changes of text, focus, theme or layout direction therefore have to repaint this
 * widget. The text lives only in the line edit.
 */
#include "business/sign/ui/security/custom_code_input_widget.h"

#include "res/app_fonts.h"
#include "res/colors/sign_dialog_colors.h"
#include "res/current_theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

namespace {

// The boxes show the typing; the field itself draws no caret.
class HiddenCaretStyle final : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth) {
            return 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

// A length below 1 is raised to 1, so there is at least one box.
CustomCodeInputWidget::CustomCodeInputWidget(int length, std::function<void(const QString &)> onChanged,
                                             QWidget *parent)
    : QWidget(parent)
    , m_length(qMax(1, length))
    , m_onChanged(std::move(onChanged))
    , m_edit(new QLineEdit(this))
{
    m_edit->setFrame(false);
    m_edit->setMaxLength(m_length);
    // Only a hint to input methods: letters are still accepted.
    m_edit->setInputMethodHints(Qt::ImhPreferNumbers);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    auto *caretStyle = new HiddenCaretStyle;
    // QWidget::setStyle does not take ownership; the parent makes the style go away with the edit.
    caretStyle->setParent(m_edit);
    m_edit->setStyle(caretStyle);
    QPalette palette = m_edit->palette();
    // The edit lies over the painted boxes, so its background, text and selection must all be
    // transparent, or they would cover or double the drawing.
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(role, Qt::transparent);
    }
    m_edit->setPalette(palette);
    m_edit->setAutoFillBackground(false);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &CustomCodeInputWidget::onEdited);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
    // Giving focus to this widget puts it into the edit.
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString CustomCodeInputWidget::text() const
{
    return m_edit->text();
}

// A box not yet filled, or an index out of range, gives an empty string, so paintEvent can ask for
// every box.
QString CustomCodeInputWidget::boxText(int index) const
{
    const QString typed = m_edit->text();
    return index >= 0 && index < typed.size() ? typed.mid(index, 1) : QString();
}

QRect CustomCodeInputWidget::boxRect(int index) const
{
    const int free = qMax(0, width() - kBoxSize);
    // Spreads the boxes from edge to edge. Multiplying first keeps the last one flush: with 252
    // free and 6 boxes, 252 * 5 / 5 is 252, whereas dividing first would give 50 * 5 = 250. A
    // single box is centred.
    const int x = m_length > 1 ? free * index / (m_length - 1) : free / 2;
    QRect box(x, 0, kBoxSize, kBoxSize);
    if (layoutDirection() == Qt::RightToLeft) {
        // Mirrors the box, so the first character stands at the right. QRect::right() is left +
        // width - 1, hence the extra 1.
        box.moveLeft(width() - box.right() - 1);
    }
    return box;
}

QSize CustomCodeInputWidget::sizeHint() const
{
    // Prefers gaps of 10 between the boxes; the minimum size has them touching.
    return QSize(m_length * kBoxSize + (m_length - 1) * 10, kBoxSize);
}

QSize CustomCodeInputWidget::minimumSizeHint() const
{
    return QSize(m_length * kBoxSize, kBoxSize);
}

void CustomCodeInputWidget::onEdited(const QString &text)
{
    update();
    if (m_onChanged) {
        m_onChanged(text);
    }
}

void CustomCodeInputWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = CurrentTheme::data();
    QFont font = this->font();
    font.setFamily(AppFonts::robotoMedium);
    font.setPixelSize(20);
    painter.setFont(font);
    // The box to be typed next gets the active border. With 6 of 6 characters typed, the minimum
    // of 6 and 5 keeps it on the last box; without focus, -1 matches none.
    const int next = m_edit->hasFocus() ? qMin(int(m_edit->text().size()), m_length - 1) : -1;
    for (int i = 0; i < m_length; ++i) {
        const QRectF box =
            QRectF(boxRect(i))
                .adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, kBoxRadius, kBoxRadius);
        painter.fillPath(shape, theme.cardColor);
        painter.setPen(
            QPen(i == next ? SignDialogColors::codeBoxActiveBorder() : theme.dividerColor, kBorderWidth));
        painter.drawPath(shape);
        painter.setPen(SignDialogColors::codeBoxText());
        painter.drawText(box, Qt::AlignCenter, boxText(i));
    }
}

void CustomCodeInputWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Covers all the boxes, so a click on any of them lands in the edit.
    m_edit->setGeometry(rect());
}

void CustomCodeInputWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}

bool CustomCodeInputWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The active border depends on the edit's focus. The event itself is not consumed.
        update();
    }
    return QWidget::eventFilter(watched, event);
}
