/*
 * Lays out the window bar as a stretch followed by the fixed button box, all inside a drag area
 * that fills the widget. Only the box takes a theme colour: restyle() sets it once at the end of
 * the constructor and again on each theme change.
 */
#include "business/sign/ui/sign_top_bar.h"

#include "res/current_theme.h"
#include "ui_kit/chrome/common_top_bar.h"
#include "ui_kit/chrome/drag_to_move_area.h"
#include "ui_kit/chrome/window_toolbar.h"

#include <QHBoxLayout>

SignTopBar::SignTopBar(WindowManager &windows, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    m_buttonsBox = new QWidget(content);
    m_buttonsBox->setFixedSize(kButtonsBoxWidth, kHeight);
    // Without auto-fill a plain child widget does not paint its palette's Window colour, so the
    // colour set by restyle() would not show.
    m_buttonsBox->setAutoFillBackground(true);
    auto *buttons = new QHBoxLayout(m_buttonsBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    m_toolbar = CommonTopBar::windowToolbar(windows, m_buttonsBox);
    m_toolbar->setFixedHeight(kHeight);
    buttons->addWidget(m_toolbar);
    row->addWidget(m_buttonsBox);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DragToMoveArea(content, this));
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignTopBar::restyle);
    // Has to follow the creation of m_buttonsBox, which restyle() uses without a null check.
    restyle();
}

void SignTopBar::restyle()
{
    QPalette palette = m_buttonsBox->palette();
    palette.setColor(QPalette::Window, CurrentTheme::data().scaffoldColor);
    m_buttonsBox->setPalette(palette);
}
