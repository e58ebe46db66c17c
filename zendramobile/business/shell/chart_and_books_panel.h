#pragma once

#include "ui_kit/widgets/view_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ChartAndBooksPanelHandle;
class ChartAndBooksPanelModel;
class QLabel;
struct SessionContext;

// The part of the main window between the title bar and the status bar: the
// market watch at the start side, beside it the chart above the book panel,
// with a handle between market watch and chart (market width) and one between
// chart and books (their boundary). Sizes, drag limits, the full-screen flag
// and the symbol drag come from ChartAndBooksPanelModel, which the panel takes
// from the session's GlobalDataManager and gives back (clearing it) when it goes. Every
// update of the model lays the panel out again; a change of the window's size
// fits the heights after the frame.
class ChartAndBooksPanel : public QWidget
{
    Q_OBJECT
public:
    // Chart, books and market watch: the views that stand in their places
    // until those parts are built.
    // The parts come from the context's panel makers and chart hooks; the
    // context is the session's and outlives the panel.
    explicit ChartAndBooksPanel(SessionContext &context, QWidget *parent = nullptr);
    ~ChartAndBooksPanel() override;

    const std::shared_ptr<ChartAndBooksPanelModel> &model() const { return m_model; }

    QWidget *marketWatchView() const { return m_market; }
    QWidget *chartView() const { return m_chart; }
    QWidget *booksView() const { return m_books; }
    // The chart and the books, with the chart/books handle and the cover.
    QWidget *chartAndBooksPart() const { return m_part; }
    ChartAndBooksPanelHandle *marketHandle() const { return m_marketHandle; }
    ChartAndBooksPanelHandle *chartHandle() const { return m_chartHandle; }
    // Keeps the chart's web view from taking the pointer while anything is dragged.
    QWidget *chartCover() const { return m_cover; }
    QLabel *symbolBubble() const { return m_bubble; }

    // The fit to the window's size (the window less its insets).
    void updatePositionByScreenSize();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Lays every part out from the model (the build of the panel).
    void layoutPanel();
    void layoutSymbolBubble(bool rightToLeft);
    // After the first build and after each change of the window's metrics:
    // the fit, at the end of the frame.
    void didChangeDependencies();

    SessionContext &m_context;
    std::shared_ptr<ChartAndBooksPanelModel> m_model;
    QWidget *m_market = nullptr;
    QWidget *m_part = nullptr;
    QWidget *m_chart = nullptr;
    QWidget *m_books = nullptr;
    QWidget *m_cover = nullptr;
    ChartAndBooksPanelHandle *m_marketHandle = nullptr;
    ChartAndBooksPanelHandle *m_chartHandle = nullptr;
    QLabel *m_bubble = nullptr;
    QPointer<QWidget> m_watchedWindow;
    bool m_fitScheduled = false;

private:
    ViewState m_viewState{this};
};
