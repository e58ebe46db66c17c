/*
 * Runs a number field between two step buttons. Typing, stepping and leaving the field all end in
 * updateState(), which decides whether minus is active and reports to the owner. Numbers set by
 * the owner take the same way through setDefaultValue() but with reporting off, so an owner may
 * call setValue() from inside its callback without a loop. m_value holds the owner's last number
 * and does not follow the trader's edits. The field's text is what the buttons step from.
 */
#include "business/settings/ui/settings_add_sub_widget.h"

#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "res/app_fonts.h"
#include "res/colors/settings_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/hover_icon_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>

#include <limits>

namespace {

constexpr double kFontSize = 16;
constexpr int kInset = 10;

// Keeps at most the given number of characters of an edit.
class LengthLimitingFormatter : public TextInputFormatter
{
public:
    explicit LengthLimitingFormatter(int maxLength)
        : m_maxLength(maxLength)
    {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override
    {
        if (newValue.text.size() <= m_maxLength) {
            return newValue;
        }
        // A key typed into a full field changes nothing; anything else (a
        // paste, a typed key over a selection) keeps the first characters.
        if (oldValue.text.size() >= m_maxLength && oldValue.isCollapsed()) {
            return oldValue;
        }
        // The caret may not lie beyond the shortened text. With a limit of 9, pasting 12 digits
        // into an empty field keeps the first 9 and puts the caret at 9, not 12.
        const int caret = std::min<int>(newValue.selectionExtent, m_maxLength);
        return TextEditingValue::caretAt(newValue.text.left(m_maxLength), caret);
    }

private:
    int m_maxLength;
};

// Steps are computed in 64 bits while the owner takes an int, so out-of-range values are held at
// its limits: -2147483649 is reported as -2147483648.
int toReported(qint64 number)
{
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

SettingsAddSubWidget::SettingsAddSubWidget(int value, std::function<void(int)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("settingsAddSubWidget"));
    setFixedSize(kWidth, kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, 0, kInset, 0);
    row->setSpacing(0);

    HoverIconWidgetArgs minus;
    minus.imagePath = DesktopImages::numSubtractImage();
    // Both images are the same, so the button's picture does not change under the pointer.
    minus.hoverImagePath = minus.imagePath;
    minus.imageSize = QSizeF(kButtonSize, kButtonSize);
    minus.onTap = [this] {
        // Inert at 1 and below.
        if (m_minusActive) {
            subtractOneStep();
        }
    };
    m_minus = new HoverIconWidget(minus, this);
    m_minus->setObjectName(QStringLiteral("settingsStepperMinus"));

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("settingsStepperField"));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = m_field->font();
    font.setFamily(AppFonts::trebuchetMs);
    font.setPixelSize(int(kFontSize));
    m_field->setFont(font);
    m_field->setLayoutDirection(MultiLanguage::textDirection());
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    TextInputFormatter::attach(
        m_field, {FilteringTextInputFormatter::allow(QRegularExpression(QStringLiteral("[0-9]"))),
                  std::make_shared<LengthLimitingFormatter>(kMaxTypedDigits)});
    // textEdited is not emitted by setText(), so numbers written by the buttons or the owner do
    // not come back through onEdited() and are not reported twice.
    connect(m_field, &QLineEdit::textEdited, this, &SettingsAddSubWidget::onEdited);
    m_field->installEventFilter(this);

    HoverIconWidgetArgs plus;
    plus.imagePath = DesktopImages::numAddImage();
    plus.hoverImagePath = plus.imagePath;
    plus.imageSize = QSizeF(kButtonSize, kButtonSize);
    plus.onTap = [this] {
        addOneStep();
    };
    m_plus = new HoverIconWidget(plus, this);
    m_plus->setObjectName(QStringLiteral("settingsStepperPlus"));
    m_minus->setAccessibleName(Message::text(QStringLiteral("decrease")));
    m_plus->setAccessibleName(Message::text(QStringLiteral("increase")));

    row->addWidget(m_minus, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1);
    row->addWidget(m_plus, 0, Qt::AlignVCenter);
    // Comes last because it writes to the field. It reports nothing, so the owner gets no callback
    // during construction.
    setDefaultValue();
}

SettingsAddSubWidget::~SettingsAddSubWidget()
{
    // The field is a child and is deleted later, by the base class. Without the filter, its last
    // focus events no longer reach an object that is partly destroyed.
    if (m_field) {
        m_field->removeEventFilter(this);
    }
}

void SettingsAddSubWidget::setValue(int value)
{
    m_value = value;
    setDefaultValue();
}

QString SettingsAddSubWidget::text() const
{
    return m_field->text();
}

void SettingsAddSubWidget::setDefaultValue()
{
    m_field->setText(QString::number(m_value));
    updateState(m_value, false);
}

void SettingsAddSubWidget::updateState(qint64 number, bool callBack)
{
    // Active from 2 upwards, so the minus button cannot take the number below 1.
    m_minusActive = number > 1;
    if (callBack && m_onChanged) {
        m_onChanged(toReported(number));
    }
}

void SettingsAddSubWidget::onEdited(const QString &)
{
    // What the filters left, not what was typed.
    const QString text = m_field->text();
    // An empty text is a normal stage of typing a new number. The owner keeps the last reported
    // number, and focusNodeListener() puts 1 in if the field is left this way.
    if (text.isEmpty()) {
        return;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // The text itself is not rewritten while typing: "007" reports 7 and stays "007", and "0"
    // reports 0 until the field is left.
    updateState(ok ? number : 1);
}

qint64 SettingsAddSubWidget::currentOrOne() const
{
    bool ok = false;
    const qint64 number = m_field->text().toLongLong(&ok);
    // Plus on an empty field therefore gives 2, not 1.
    return ok ? number : 1;
}

void SettingsAddSubWidget::writeNumber(qint64 number)
{
    // The text is written before the report, so if the owner answers with setValue(), its number
    // is the one that stays in the field.
    m_field->setText(QString::number(number));
    updateState(number);
}

void SettingsAddSubWidget::addOneStep()
{
    // No upper bound but what the owner's number can hold.
    writeNumber(std::min<qint64>(currentOrOne() + 1, std::numeric_limits<int>::max()));
}

// Has no lower bound of its own: from 1 it writes and reports 0. The check on m_minusActive is in
// the button's tap handler, so direct callers must make it themselves.
void SettingsAddSubWidget::subtractOneStep()
{
    writeNumber(currentOrOne() - 1);
}

void SettingsAddSubWidget::focusNodeListener(bool hasFocus)
{
    if (hasFocus) {
        return;
    }
    const QString text = m_field->text();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // Zero is tested as a number, so "000" is replaced like "0". Any other readable number stays
    // as it is and is not reported again.
    if (text.isEmpty() || !ok || number == 0) {
        m_field->setText(QStringLiteral("1"));
        updateState(1);
    }
}

bool SettingsAddSubWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            focusNodeListener(true);
        } else if (event->type() == QEvent::FocusOut) {
            focusNodeListener(false);
        }
    }
    // The event is only observed and then passed on, so the field still handles its own focus
    // change.
    return QWidget::eventFilter(watched, event);
}

void SettingsAddSubWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(SettingsColors::stepperBorder(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the centre of the 1 px line in the middle of the outermost pixels.
    // On the bare rectangle, half of the line would fall outside the widget and be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}
