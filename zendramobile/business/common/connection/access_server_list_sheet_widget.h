#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class AccessServerViewModel;
class QLabel;
class QVBoxLayout;
class TurningImageWidget;

// The small-screen access-server list, shown in a bottom sheet by the
// connection-state view: the grab handle, the Rescan line and one line per
// probed host with four bars, its name and its latency, the host in use in
// blue. Choosing a line hands its host and latency to the caller. When the
// view goes (the sheet closed in any way) it runs the close callback.
class AccessServerListSheetWidget : public QWidget
{
    Q_OBJECT
public:
    using ChooseCallback = std::function<void(const QString &ip, int ms)>;

    static constexpr double kRadius = 10;
    static constexpr double kSideInset = 15;
    static constexpr double kBottomInset = 30;
    static constexpr double kLineInset = 7.5;

    // canRescan: whether the trading connection can take commands now; the
    // Rescan line does nothing while it cannot.
    AccessServerListSheetWidget(std::shared_ptr<AccessServerViewModel> prober, ChooseCallback onChoose,
                                std::function<void()> onClose, std::function<bool()> canRescan,
                                QWidget *parent = nullptr);
    ~AccessServerListSheetWidget() override;

    void rescan();
    TurningImageWidget *rescanIcon() const { return m_rescanIcon; }
    QWidget *rescanLine() const { return m_rescanLine; }
    const QList<QWidget *> &rowLines() const { return m_rowLines; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuildRows();
    void restyle();

    std::shared_ptr<AccessServerViewModel> m_prober;
    ChooseCallback m_onChoose;
    std::function<void()> m_onClose;
    std::function<bool()> m_canRescan;
    QVBoxLayout *m_rowsColumn = nullptr;
    QWidget *m_rescanLine = nullptr;
    QLabel *m_rescanLabel = nullptr;
    TurningImageWidget *m_rescanIcon = nullptr;
    QList<QWidget *> m_rowLines;
};
