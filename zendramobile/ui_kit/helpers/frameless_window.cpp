/*
 * Builds a borderless top-level window from two stacked slots, a title bar above a page area, and
 * hands moves and resizes to the platform's window. Each setter takes over the view it is given
 * and deletes the one it replaces. The slots are guarded pointers, so a view deleted elsewhere
 * leaves its slot reading as empty. The first window built also registers an accessibility factory
 * for the whole process.
 */
#include "ui_kit/helpers/frameless_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Assistive tools see the terminal's window as a window (a frame) called by
// its title, not as a filler: it draws its own title bar.
class FramelessWindowAccessible final : public QAccessibleWidget
{
public:
    explicit FramelessWindowAccessible(QWidget *window)
        : QAccessibleWidget(window, QAccessible::Window)
    {}

    QString text(QAccessible::Text kind) const override
    {
        // A name set on the widget itself wins; the title only fills in for an empty one.
        const QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && own.isEmpty()) {
            return widget()->windowTitle();
        }
        return own;
    }
};

QAccessibleInterface *framelessWindowAccessible(const QString &, QObject *object)
{
    auto *window = qobject_cast<FramelessWindow *>(object);
    // Answering nullptr for other objects lets Qt go on to its next factory.
    return window ? new FramelessWindowAccessible(window) : nullptr;
}

} // namespace

FramelessWindow::FramelessWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // A function-local static runs the lambda once per process, so later windows do not install
    // the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(framelessWindowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void FramelessWindow::setTitleBar(QWidget *titleBar)
{
    if (m_titleBar == titleBar) {
        return;
    }
    delete m_titleBar;
    m_titleBar = titleBar;
    if (titleBar) {
        // Index 0 keeps the bar on top even when the content was installed first.
        m_layout->insertWidget(0, titleBar);
        titleBar->show();
    }
}

void FramelessWindow::setContent(QWidget *content)
{
    if (m_content == content) {
        return;
    }
    delete m_content;
    m_content = content;
    if (content) {
        // The stretch factor gives the content the height that the title bar, with stretch 0,
        // leaves over.
        m_layout->addWidget(content, 1);
        content->show();
    }
}

bool FramelessWindow::startSystemMove()
{
    // The handle is null until the native window exists, and the answer is then false.
    QWindow *handle = windowHandle();
    return handle && handle->startSystemMove();
}

bool FramelessWindow::startSystemResize(Qt::Edges edges)
{
    QWindow *handle = windowHandle();
    return handle && handle->startSystemResize(edges);
}

void FramelessWindow::toggleMaximized()
{
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}
