#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class AppConfigs;
class SpUtils;
class HoverColorWidget;

// The drop-down of the nine interface languages under the sign-in header's
// language button: a box 100 wide in the card colour with rounded corners,
// one row per language in the order of LanguageUtils::getChooseLanguageList.
// A tap switches the interface to that language at once (stored, layout
// direction, chart) and then runs onSelected.
class LanguageSelectList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 100;
    static constexpr int kRowHeight = 36;
    static constexpr int kVerticalInset = 5;
    static constexpr double kRadius = 10;

    // A chosen language becomes the one in force in `configs` and is
    // remembered in `store`; both outlive the list.
    LanguageSelectList(AppConfigs &configs, SpUtils &store, std::function<void()> onSelected,
                       QWidget *parent = nullptr);

    const QList<HoverColorWidget *> &rows() const { return m_rows; }
    // What a tap on the row at this position does.
    void choose(int position);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void getChooseLanguageItemWidget();
    void restyle();

    AppConfigs &m_configs;
    SpUtils &m_store;
    std::function<void()> m_onSelected;
    QList<HoverColorWidget *> m_rows;
};
