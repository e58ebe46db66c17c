#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class LotsEditorCommonWidget;
class LotsQtyEditorDataModel;
class QLabel;
class QListWidget;
class Session;
class SettingsDataManager;
class SymbolModel;

// The lots editor of an opened market-watch row: the size field (market mode,
// 96 px wide, 32 high) with the symbol's live spread under it, a list of
// preset sizes that drops from the arrow, and a bubble above the field that
// reminds of the minimum while the entered lots are below it (the shared
// field's own, in market mode). The owner keeps
// the model; the editor hands itself over through onStateReady so that the
// owner can close the preset list when a price button is pressed.
class MarketLotsEditorWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBoxHeight = 224;
    static constexpr int kColumnHeight = 52;
    static constexpr int kListWidth = 88;
    static constexpr int kListHeight = 200;
    static constexpr int kListTop = 26;
    static constexpr int kFieldWidth = 96;

    // Lots or quantity follows the account's preferences `settings`, the unit
    // and the minimum the signed-in state `session`; both outlive the widget.
    MarketLotsEditorWidget(const SettingsDataManager &settings, Session &session,
                           std::shared_ptr<SymbolModel> symbol, LotsQtyEditorDataModel *model,
                           std::function<void(MarketLotsEditorWidget *)> onStateReady,
                           QWidget *parent = nullptr);
    ~MarketLotsEditorWidget() override;

    LotsEditorCommonWidget *editor() const { return m_editor; }
    QListWidget *presetList() const { return m_list; }
    QLabel *spreadLabel() const { return m_spread; }
    // The minimum bubble of the field (none until it was first wanted).
    QWidget *hintBubble() const;

    bool lotListShown() const;
    // Opens or closes the preset list.
    void toggleLotList();
    void hideLotListStatus();
    // Applies the preset of the list row: its value and suffix become the input.
    void choosePreset(int index);

    QSize sizeHint() const override;

private:
    void refreshSpread();
    void fillList();
    void applyTheme();

    std::shared_ptr<SymbolModel> m_symbol;
    LotsQtyEditorDataModel *m_model;
    LotsEditorCommonWidget *m_editor = nullptr;
    QLabel *m_spread = nullptr;
    QListWidget *m_list = nullptr;
};
