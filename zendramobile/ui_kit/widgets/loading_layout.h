#pragma once

#include "ui_kit/widgets/loading_indicator.h"

#include <QPointer>
#include <QWidget>

// The layer that holds the body of a compact page. With the loading flag on
// (no page turns it on today) the turning indicator lies over the body.
class LoadingLayout : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingLayout(QWidget *body, bool loading = false, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    bool isLoading() const { return m_indicator != nullptr; }
    void setLoading(bool loading);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_body;
    QPointer<LoadingIndicator> m_indicator;
};
