/*
 * Stacks a title label over an input field and keeps both on one error flag. The title's look
 * comes from restyle(), which runs at the end of construction, when the flag changes and when the
 * theme changes. The field is handed the flag directly.
 */
#include "business/common/sign_widgets/sign_title_input_widget.h"

#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_views.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "res/window_text_styles.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

SignTitleInputWidget::SignTitleInputWidget(const QString &title, SignCommonInputField *inputField,
                                           bool isError, int topGap, QWidget *parent)
    : QWidget(parent)
    , m_field(inputField)
    , m_isError(isError)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = SignViews::plainLabel(title, TextStyle(), this);
    column->addWidget(m_title);
    column->addSpacing(topGap);
    // The layout reparents the field to this widget, which then owns it. The pointer must not be
    // null, since setError() is called through it.
    column->addWidget(m_field);
    m_field->setError(isError);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignTitleInputWidget::restyle);
    restyle();
}

void SignTitleInputWidget::setTitle(const QString &title)
{
    m_title->setText(title);
}

void SignTitleInputWidget::setError(bool error)
{
    // The field gets the flag on each call, even an unchanged one; the early return below spares
    // only the title's restyling.
    m_field->setError(error);
    if (m_isError == error) {
        return;
    }
    m_isError = error;
    restyle();
}

void SignTitleInputWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The alignment is absolute, so Qt does not mirror it by itself and it has to be worked
        // out again when the direction flips.
        m_title->setAlignment(SignViews::startAlignment(this) | Qt::AlignVCenter);
    }
    QWidget::changeEvent(event);
}

void SignTitleInputWidget::restyle()
{
    m_title->setAlignment(SignViews::startAlignment(this) | Qt::AlignVCenter);
    const TextStyle normal = SignViews::primaryRole(CurrentTheme::data().primaryTextTheme.displayLarge)
                                 .withFontFamily(AppFonts::robotoMedium);
    // An error only turns the title red: a face or size of its own would change
    // the title's height and move the form under it.
    SignViews::applyStyle(m_title, m_isError ? normal.withColor(*WindowTextStyles::text16redFFFF0000().color)
                                             : normal);
}
