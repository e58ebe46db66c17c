/*
 * Keeps a body widget filling the layout and, while loading is on, a centred indicator above it;
 * the indicator's existence is itself the loading state, and every resize places both again.
 */
#include "ui_kit/widgets/loading_layout.h"

#include "ui_kit/widgets/loading_indicator.h"

#include <QStyle>

LoadingLayout::LoadingLayout(QWidget *body, bool loading, QWidget *parent)
    : QWidget(parent)
    , m_body(body)
{
    if (m_body) {
        m_body->setParent(this);
    }
    setLoading(loading);
}

void LoadingLayout::setLoading(bool loading)
{
    if (loading == isLoading()) {
        return;
    }
    if (!loading) {
        // The QPointer clears itself on this delete, which is what makes isLoading() false.
        delete m_indicator;
        return;
    }
    m_indicator = new LoadingIndicator(this);
    place();
    m_indicator->show();
    m_indicator->raise();
}

QSize LoadingLayout::sizeHint() const
{
    return m_body ? m_body->sizeHint() : QWidget::sizeHint();
}

void LoadingLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void LoadingLayout::place()
{
    // The body may be null or destroyed elsewhere.
    if (m_body) {
        m_body->setGeometry(rect());
    }
    if (m_indicator) {
        m_indicator->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, m_indicator->size(), rect()));
    }
}
