#pragma once

// Walks a form with the Tab key as a trader does, and reads the walk back:
// which part of the form each stop belongs to, and whether the stops follow
// each other in reading order on the screen.
//
//     const QList<QWidget *> walked = TabWalk::walk(firstStop, form);
//     QCOMPARE(TabWalk::partsOf(walked, parts), expectedParts);
//     QVERIFY2(TabWalk::readingFaults(walked, rtl, {tiles}).isEmpty(), ...);

#include <algorithm>

#include <QApplication>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace TabWalk {

// The focused widgets from `first` on, one Tab at a time, while the focus
// stays inside `scope` and does not come back to a widget already passed.
inline QList<QWidget *> walk(QWidget *first, QWidget *scope, int most = 200)
{
    QList<QWidget *> walked;
    QApplication::setActiveWindow(first->window());
    first->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    for (int step = 0; step < most; ++step) {
        QWidget *now = QApplication::focusWidget();
        if (!now || !scope->isAncestorOf(now) || walked.contains(now)) {
            break;
        }
        walked << now;
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return walked;
}

// The innermost of the parts that holds the widget, or -1.
inline int partOf(const QWidget *widget, const QList<QWidget *> &parts)
{
    int owner = -1;
    for (int i = 0; i < parts.size(); ++i) {
        const QWidget *part = parts.at(i);
        if (part && (part == widget || part->isAncestorOf(widget)) &&
            (owner < 0 || parts.at(owner)->isAncestorOf(part))) {
            owner = i;
        }
    }
    return owner;
}

// The parts the walk went through, each once per visit, in the walk's order.
inline QList<int> partsOf(const QList<QWidget *> &walked, const QList<QWidget *> &parts)
{
    QList<int> visited;
    for (const QWidget *widget : walked) {
        const int part = partOf(widget, parts);
        if (visited.isEmpty() || visited.last() != part) {
            visited << part;
        }
    }
    return visited;
}

inline QString describe(const QWidget *widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        text += u'#' + widget->objectName();
    }
    return text;
}

// Each step that breaks reading order in a one-column form: the next stop
// on the same line must lie further along the line (to the left right to
// left), and a stop on another line must lie below. Steps between two
// widgets inside one of the `fixed` parts (views that keep their places in
// both directions) are not judged along the line.
inline QStringList readingFaults(const QList<QWidget *> &walked, bool rightToLeft,
                                 const QList<QWidget *> &fixed = {})
{
    QStringList faults;
    for (qsizetype i = 1; i < walked.size(); ++i) {
        QWidget *from = walked.at(i - 1);
        QWidget *to = walked.at(i);
        QWidget *window = from->window();
        const QRect a(from->mapTo(window, QPoint(0, 0)), from->size());
        const QRect b(to->mapTo(window, QPoint(0, 0)), to->size());
        const bool sameLine = a.top() < b.bottom() && b.top() < a.bottom() &&
                              std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) >=
                                  std::min(a.height(), b.height()) / 2;
        bool bothFixed = false;
        for (const QWidget *part : fixed) {
            bothFixed = bothFixed || (part && part->isAncestorOf(from) && part->isAncestorOf(to));
        }
        const QString step = describe(from) + QStringLiteral(" -> ") + describe(to);
        if (sameLine) {
            const bool along =
                rightToLeft ? b.center().x() < a.center().x() : b.center().x() > a.center().x();
            if (!along && !bothFixed) {
                faults << step + QStringLiteral(": back along the line");
            }
        } else if (b.top() < a.top()) {
            faults << step + QStringLiteral(": up the form");
        }
    }
    return faults;
}

} // namespace TabWalk
