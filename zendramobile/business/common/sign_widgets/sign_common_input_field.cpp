/*
 * Wraps a QLineEdit in an outlined box and decides which user edits to keep. An edit passes the
 * input formatters, then onEdited(), which asks the optional key-press guard, upper-cases the text
 * if wanted, reports it to onChanged and stores it in m_lastInput. That member is the text a
 * refused edit falls back to, so setText() updates it as well. Focus belongs to the inner edit
 * while the ring and outline are painted here, and an event filter links the two. restyle()
 * recomputes fonts and colours from the theme.
 */
#include "business/common/sign_widgets/sign_common_input_field.h"

#include "business/common/sign_widgets/sign_keyboard_input_model.h"
#include "business/common/sign_widgets/sign_views.h"
#include "res/app_fonts.h"
#include "res/colors/common_widgets_colors.h"
#include "res/colors/sign_colors.h"
#include "res/current_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

namespace {

// Masks with "•" whatever the platform style would use.
class BulletMaskStyle final : public QProxyStyle
{
public:
    // QLineEdit asks its style for the mask character; other hints go to the proxied style, so the
    // rest of the look stays.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return 0x2022;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

TextStyle inputTextStyle()
{
    return SignViews::primaryRole(CurrentTheme::data().primaryTextTheme.displayMedium)
        .withFontFamily(AppFonts::robotoRegular);
}

} // namespace

SignCommonInputField::SignCommonInputField(SignCommonInputFieldArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_edit(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSideInset, 0, kSideInset, 0);
    row->setSpacing(kSuffixGap);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setMaxLength(m_args.maxLength);
    m_edit->setPlaceholderText(m_args.hintText);
    m_edit->setContextMenuPolicy(Qt::DefaultContextMenu);
    auto *maskStyle = new BulletMaskStyle;
    // QWidget::setStyle does not take ownership, so the field has to own the style.
    maskStyle->setParent(this);
    m_edit->setStyle(maskStyle);
    m_edit->setEchoMode(m_args.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    if (m_args.suffixIcon) {
        row->addWidget(m_args.suffixIcon, 0, Qt::AlignVCenter);
    }
    m_lastInput = m_edit->text();

    // The filters first: the guard and the handlers see the filtered text.
    TextInputFormatter::attach(m_edit, m_args.inputFormatters);
    // textEdited fires for user edits and not for setText(), so text set by the program bypasses
    // the guard and onChanged.
    connect(m_edit, &QLineEdit::textEdited, this, &SignCommonInputField::onEdited);
    // The done action: Enter ends editing and takes the focus away.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { m_edit->clearFocus(); });
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignCommonInputField::restyle);
    alignToStart();
    restyle();
}

QString SignCommonInputField::text() const
{
    return m_edit->text();
}

void SignCommonInputField::setText(const QString &text)
{
    m_edit->setText(text);
    m_edit->setCursorPosition(int(m_edit->text().size()));
    // Read back from the edit, since maxLength may have cut the text: with a limit of 50, a text
    // of 60 characters is kept as its first 50.
    m_lastInput = m_edit->text();
}

void SignCommonInputField::setError(bool error)
{
    if (m_args.isError == error) {
        return;
    }
    m_args.isError = error;
    restyle();
}

void SignCommonInputField::setObscureText(bool obscure)
{
    m_args.obscureText = obscure;
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

void SignCommonInputField::setHintText(const QString &hint)
{
    m_args.hintText = hint;
    m_edit->setPlaceholderText(hint);
}

bool SignCommonInputField::outlineShown() const
{
    return !(m_args.isError && m_edit->hasFocus());
}

QColor SignCommonInputField::textColor() const
{
    return m_args.isError ? SignColors::errorRed()
                          : inputTextStyle().colorOr(CurrentTheme::data().primaryColor);
}

void SignCommonInputField::onEdited()
{
    const QString typed = m_edit->text();
    if (typed == m_lastInput) {
        // The filters took the whole edit back.
        return;
    }
    // An edit taken back above does not use up the key press. A guard that has been destroyed
    // reads as null, and edits are then accepted as if none had been given.
    SignKeyboardInputModel *guard = m_args.keyboardInputModel.data();
    if (guard && !guard->press()) {
        // With "ab" in m_lastInput and "xy" pasted without a key press, "abxy" goes back to "ab"
        // with the caret at 2. setText() does not emit textEdited, so onEdited() is not entered
        // again.
        m_edit->setText(m_lastInput);
        m_edit->setCursorPosition(int(m_lastInput.size()));
        return;
    }
    if (guard) {
        // Spends the press and starts the grace period.
        guard->setPress(false);
    }
    const QString accepted = m_args.toUpperCase ? typed.toUpper() : typed;
    if (m_args.onChanged) {
        // Runs before the edit is upper-cased: for a typed "ab" the handler is given "AB" while
        // text() still returns "ab".
        m_args.onChanged(accepted);
    }
    if (m_args.toUpperCase && accepted != m_edit->text()) {
        // setText() moves the caret to the end and drops the selection, so both are saved first.
        // With "x" typed inside "AB", the caret of "AxB" is at 2; without the restore it would
        // jump to 3 in "AXB".
        const int caret = m_edit->cursorPosition();
        const bool selected = m_edit->hasSelectedText();
        const int selectionStart = m_edit->selectionStart();
        const int selectionLength = int(m_edit->selectedText().size());
        m_edit->setText(accepted);
        if (selected) {
            m_edit->setSelection(selectionStart, selectionLength);
        } else {
            m_edit->setCursorPosition(std::min(caret, int(accepted.size())));
        }
    }
    m_lastInput = accepted;
}

void SignCommonInputField::alignToStart()
{
    // The text starts at the start edge of the interface language, also for
    // a login or a host typed in a right-to-left layout.
    m_edit->setAlignment(SignViews::startAlignment(this) | Qt::AlignVCenter);
}

void SignCommonInputField::restyle()
{
    const TextStyle style = inputTextStyle();
    m_edit->setFont(style.font(font()));
    const TextStyle hint =
        m_args.hintStyle.value_or(SignViews::primaryRole(CurrentTheme::data().primaryTextTheme.labelLarge)
                                      .withFontFamily(AppFonts::robotoRegular));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, textColor());
    palette.setColor(QPalette::PlaceholderText, hint.colorOr(palette.color(QPalette::PlaceholderText)));
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, CurrentTheme::data().textSelectionColor);
    m_edit->setPalette(palette);
    m_edit->setAutoFillBackground(false);
    update();
}

bool SignCommonInputField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The focus change happens on the child, so this widget has to be told to repaint its
        // ring; the event itself is passed on.
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void SignCommonInputField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_edit->hasFocus()) {
        // The field with the keyboard shows the focus ring's colour, two wide,
        // in both themes and also in error.
        constexpr qreal ring = 2;
        painter.setPen(QPen(CommonWidgetsColors::focusRing(), ring));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so an inset of half its width keeps the ring inside the
        // widget, where it is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), kRadius,
                                kRadius);
        return;
    }
    if (!outlineShown()) {
        return;
    }
    painter.setPen(QPen(SignColors::inputOutline(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void SignCommonInputField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // The size hints depend on font metrics, so the parent layout has to ask for them again.
        updateGeometry();
    }
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignToStart();
    }
    QWidget::changeEvent(event);
}

QSize SignCommonInputField::sizeHint() const
{
    const int line = m_edit->fontMetrics().height();
    return QSize(435, line + 2 * kVerticalInset);
}

QSize SignCommonInputField::minimumSizeHint() const
{
    const int line = m_edit->fontMetrics().height();
    // The least width is 2 * 20 + 20 = 60; the height is the same as in sizeHint().
    return QSize(2 * kSideInset + 20, line + 2 * kVerticalInset);
}
