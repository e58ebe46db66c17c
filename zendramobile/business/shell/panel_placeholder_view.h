#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The place of a part of the main window whose views come later (market
// watch, chart, books): a themed panel with the part's translated title and
// nothing else. It follows theme and language switches.
class PanelPlaceholderView : public QWidget
{
    Q_OBJECT
public:
    // titleKey: the language-table key of the title, read at every paint so
    // a key that depends on the session (tickets or positions) stays current.
    explicit PanelPlaceholderView(std::function<QString()> titleKey, QWidget *parent = nullptr);

    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QString()> m_titleKey;
};
