#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class LotsEditorCommonWidget;
class LotsQtyEditorDataModel;
class QLabel;
class QListWidget;
class SettingsDataManager;
class Session;
class SymbolModel;

// The small lots editor of the chart's buy and sell strip: the size field
// with its unit word and drop-down arrow, the symbol's spread under it, and
// the list of preset sizes that the arrow opens. The box is 118 high so that
// the list fits under the field; while the list is closed only the field and
// the spread take the pointer, so the chart under the rest stays usable.
class ChartLotsEditorWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 118;
    static constexpr int kWidth = 72;

    // onStateReady is called once, at the end of construction, with the
    // editor. Lots or quantity follows the account's preferences `settings`,
    // the unit and the minimum the signed-in state `session`; both outlive
    // the widget.
    ChartLotsEditorWidget(const SettingsDataManager &settings, Session &session,
                          LotsQtyEditorDataModel *model,
                          std::function<void(ChartLotsEditorWidget *)> onStateReady,
                          std::shared_ptr<SymbolModel> symbolModel, QWidget *parent = nullptr);
    ~ChartLotsEditorWidget() override;

    // Closes the preset list.
    void hideLotListStatus();
    void toggleLotList();
    bool lotListShown() const;
    // Applies the preset of the list's row `index` and closes the list.
    void choosePreset(int index);

    LotsEditorCommonWidget *editor() const { return m_editor; }
    QListWidget *presetList() const { return m_list; }
    QLabel *spreadLabel() const { return m_spread; }
    // A new symbol model (the strip's symbol changed); the field shows its default size.
    void setSymbolModel(std::shared_ptr<SymbolModel> symbolModel);

Q_SIGNALS:
    void lotListShownChanged(bool shown);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshSpread();
    void updatePointerArea();
    void applyThemeColors();

    LotsQtyEditorDataModel *m_model = nullptr;
    std::shared_ptr<SymbolModel> m_symbolModel;
    LotsEditorCommonWidget *m_editor = nullptr;
    QLabel *m_spread = nullptr;
    QListWidget *m_list = nullptr;
    QMetaObject::Connection m_quotes;
};
