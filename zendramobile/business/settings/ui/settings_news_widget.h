#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CommonRadioWidget;
class SettingsViewModel;

struct SettingsDragWidgetArgs
{
    QString title;
    QString tips;
    QString startText;
    QString endText;
    int maxValue = 10;
    int minValue = 0;
    // Written right after the number in the value label.
    QString unit;
    int value = 0;
    // Told the value once, when a drag ends.
    std::function<void(int)> onChanged;
};

// The slider of the settings panels: a title, a line of explanation, and a
// row of the start word, a track with a round thumb and the end word, with
// the value under it. Only a drag that begins on the thumb moves it; the
// value is ceil(offset / 300 x max), at least min, and the owner hears it
// once per drag, when the drag ends.
class SettingsDragWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTrackWidth = 330;
    static constexpr int kTrackHeight = 30;
    static constexpr int kThumb = 30;
    static constexpr int kTravel = 300;
    static constexpr int kWordGap = 48;

    explicit SettingsDragWidget(SettingsDragWidgetArgs args, QWidget *parent = nullptr);

    // The owner's build: the value shown and the thumb placed for it.
    void setValue(int value);
    int value() const { return m_value; }
    double offset() const { return m_offset; }
    bool isDragging() const { return m_dragging; }
    QString valueText() const;
    QWidget *track() const { return m_track; }
    // The value an offset stands for, and the offset that reads a value back.
    int valueAt(double offset) const;
    double offsetOf(int value) const;

    // The drag, in track pixels along the start-to-end direction.
    void dragStart();
    void dragUpdate(double delta);
    void dragEnd();

private:
    SettingsDragWidgetArgs m_args;
    double m_offset = 0;
    int m_value = 0;
    bool m_dragging = false;
    QWidget *m_track = nullptr;
    class QLabel *m_valueLabel = nullptr;
    void showValue();
};

// The news and desktop-alert panel: whether news updates are shown, and how
// long and how transparent a desktop alert is. No side-menu item opens it.
class SettingsNewsWidget : public QWidget
{
    Q_OBJECT
public:
    // The model is the open settings window's working model.
    explicit SettingsNewsWidget(std::shared_ptr<SettingsViewModel> model, QWidget *parent = nullptr);

    CommonRadioWidget *newsRow() const { return m_news; }
    SettingsDragWidget *durationSlider() const { return m_duration; }
    SettingsDragWidget *transparencySlider() const { return m_transparency; }

private:
    std::shared_ptr<SettingsViewModel> m_model;
    CommonRadioWidget *m_news = nullptr;
    SettingsDragWidget *m_duration = nullptr;
    SettingsDragWidget *m_transparency = nullptr;
};
