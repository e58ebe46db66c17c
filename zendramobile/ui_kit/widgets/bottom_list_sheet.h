#pragma once

#include "res/text_style.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The sheet of the bottom list dialog: rows of texts over a cancel row, slid
// up from the bottom of the window over a dimmed barrier. A row closes it
// with its text; cancel, a click on the barrier or Escape close it with none.
class BottomListSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 47;
    static constexpr double kSeparator = 0.5;
    static constexpr double kGap = 7.5;
    static constexpr double kSideMargin = 15;
    static constexpr double kBottomMargin = 44;
    static constexpr double kRadius = 10;
    // Like a sheet of the toolkit, it grows no wider than this.
    static constexpr double kMaxWidth = 640;
    static constexpr int kSlideMs = 250;

    // Opens a sheet on the context's overlay host; nullptr when there is none.
    static BottomListSheet *open(QWidget *context, const QStringList &texts,
                                 const QList<std::optional<TextStyle>> &textStyles);

    // L = n rows of 47 with a separator of 0.5 between rows.
    static double listHeight(int count);

    QStringList texts() const { return m_texts; }
    // The box of list, gap and cancel row, without its margins, where it rests.
    QRectF contentRect() const;
    // Row i (the cancel row after the texts) in the sheet's coordinates.
    QRectF rowRect(int index) const;
    QRectF cancelRect() const { return rowRect(int(m_texts.size())); }
    // Which corners of row i are rounded.
    struct RowCorners
    {
        bool top = false;
        bool bottom = false;
        bool operator==(const RowCorners &other) const = default;
    };
    RowCorners roundedCorners(int index) const;
    double separatorAfter(int index) const;
    TextStyle rowStyle(int index) const;
    TextStyle cancelStyle() const;

    // Puts the sheet at its resting place at once (tests and tools).
    void finishSlide();

    void choose(int index);
    void cancel();
    bool isOpen() const { return !m_finished; }
    // Told the result once, when the sheet finishes (also when it goes with its window).
    using Completion = std::function<void(const std::optional<QString> &result)>;
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    OverlayLayer *layer() const { return m_layer; }

    ~BottomListSheet() override;

Q_SIGNALS:
    // Once: the chosen text, or none.
    void finished(const std::optional<QString> &result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    BottomListSheet(const QStringList &texts, const QList<std::optional<TextStyle>> &textStyles);

    void finish(const std::optional<QString> &result);
    int rowAt(const QPointF &point) const;

    QStringList m_texts;
    QList<std::optional<TextStyle>> m_textStyles;
    QPointer<OverlayLayer> m_layer;
    QVariantAnimation *m_slide = nullptr;
    double m_shown = 1; // 0 below the window .. 1 at rest
    Completion m_completion;
    int m_pressedRow = -2;
    bool m_finished = false;
};
