#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AccessServerViewModel;
class ConnectedStatusCode;
class TradingClientLink;

class QLabel;

// An app bar of the compact pages: a leading view at the start, the title
// centred across the whole bar, and action views at the end, on the given
// background (the page colour when none is given). Its height is its
// preferred height: 54 on desktop and web widths, 44 on phones.
class CommonAppbarView : public QWidget
{
    Q_OBJECT
public:
    CommonAppbarView(QWidget *leading, const std::optional<QString> &title, QList<QWidget *> actions,
                     std::optional<QColor> background, QWidget *parent = nullptr);

    double preferredHeight() const { return m_preferredHeight; }
    QWidget *leading() const { return m_leading; }
    // Null when the bar has no title.
    QLabel *titleLabel() const { return m_title; }
    const QList<QWidget *> &actions() const { return m_actions; }
    QColor backgroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();
    void restyle();

    QPointer<QWidget> m_leading;
    QLabel *m_title = nullptr;
    QList<QWidget *> m_actions;
    std::optional<QColor> m_background;
    double m_preferredHeight = 54;
};

// Makes the two kinds of app bar of the compact pages.
class CommonAppbar
{
public:
    static constexpr double kBackStartInset = 19;
    static constexpr double kBackInset = 5;
    static constexpr double kToolInset = 5;
    static constexpr double kToolEndInset = 20;
    static constexpr double kConnectionEndInset = 15;

    // Back button, title and tool area (and the connection-state view of
    // `connection`, `prober`'s access servers and `client`'s reconnection when
    // a connection is given, which outlives the bar). Without a back action
    // the back button pops the current page.
    static CommonAppbarView *commonToolAppbar(QWidget *context, std::optional<QColor> background,
                                              std::function<void()> onBack, std::function<void()> onTool,
                                              const ConnectedStatusCode *connection,
                                              std::shared_ptr<AccessServerViewModel> prober,
                                              std::shared_ptr<TradingClientLink> client,
                                              const std::optional<QString> &title);
    // Title and the given action views, no back button.
    static CommonAppbarView *widgetToolAppbarWithNoBack(QWidget *context, QList<QWidget *> actions,
                                                        std::optional<QColor> background,
                                                        const std::optional<QString> &title);

    // The back button alone (the page's own back action, else a pop).
    static QWidget *getBack(QWidget *context, std::function<void()> onBack);
    // The tool area: an empty blue text that runs the tool action, and the
    // connection-state view of `connection`, `prober` and `client` when a
    // connection is given.
    static QWidget *getCommonTool(std::function<void()> onTool, const ConnectedStatusCode *connection,
                                  std::shared_ptr<AccessServerViewModel> prober,
                                  std::shared_ptr<TradingClientLink> client);
};
