#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AccessServerViewModel;
class HoverColorWidget;
class QLabel;
class QVBoxLayout;
class TurningImageWidget;

// The desktop access-server list the status bar opens above itself: a title,
// the Rescan line, and one line per probed host with its bars, name and
// latency, the host in use highlighted. Choosing a line hands its host and
// latency to the caller, which decides whether to switch.
class AccessServerListWidget : public QWidget
{
    Q_OBJECT
public:
    using ChooseCallback = std::function<void(const QString &ip, int ms)>;

    static constexpr double kPanelWidth = 255;
    static constexpr double kFrameInset = 3;
    static constexpr double kFrameRadius = 5;

    AccessServerListWidget(std::shared_ptr<AccessServerViewModel> prober, ChooseCallback onChoose,
                           QWidget *parent = nullptr);
    ~AccessServerListWidget() override;

    // The Rescan rule of both list variants: ignored while a reload runs (or
    // when `allowed` says no); otherwise marks the reload, asks the prober
    // for the list again and, when it answers, clears the mark and runs
    // `done` while `guard` lives. Answers whether a reload started.
    static bool rescan(const std::shared_ptr<AccessServerViewModel> &prober, QObject *guard,
                       std::function<void()> done, const std::function<bool()> &allowed = {});

    void rescan();
    TurningImageWidget *rescanIcon() const { return m_rescanIcon; }
    HoverColorWidget *rescanLine() const { return m_rescanLine; }
    // The host lines, in list order.
    const QList<HoverColorWidget *> &rowLines() const { return m_rowLines; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildRows();
    void restyle();
    QString listenerKey() const;

    std::shared_ptr<AccessServerViewModel> m_prober;
    ChooseCallback m_onChoose;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QWidget *m_title = nullptr;
    QLabel *m_titleLabel = nullptr;
    HoverColorWidget *m_rescanLine = nullptr;
    QLabel *m_rescanLabel = nullptr;
    TurningImageWidget *m_rescanIcon = nullptr;
    QList<HoverColorWidget *> m_rowLines;
};
