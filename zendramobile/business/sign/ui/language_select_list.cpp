/*
 * Shows the interface languages as a column of tappable rows on a rounded box. Each row carries
 * its position in the list of names, and a tap passes that position to choose, which switches the
 * language and then runs the owner's callback. Row and text colours are set by restyle, once after
 * the rows are built and again on each theme change.
 */
#include "business/sign/ui/language_select_list.h"

#include "app/global/messages_controller.h"
#include "business/common/sign_widgets/sign_views.h"
#include "core/languages/language_utils.h"
#include "core/storage/sp_utils.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/hover_color_widget.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kTextInset = 10;

} // namespace

LanguageSelectList::LanguageSelectList(AppConfigs &configs, SpUtils &store, std::function<void()> onSelected,
                                       QWidget *parent)
    : QWidget(parent)
    , m_configs(configs)
    , m_store(store)
    , m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("languageSelectList"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, kVerticalInset, 0, kVerticalInset);
    column->setSpacing(0);
    // Needs the column layout made above, and must come before the height is set, which counts the
    // rows: nine rows give 9 * 36 + 2 * 5 = 334.
    getChooseLanguageItemWidget();
    setFixedHeight(int(m_rows.size()) * kRowHeight + 2 * kVerticalInset);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &LanguageSelectList::restyle);
    restyle();
}

void LanguageSelectList::getChooseLanguageItemWidget()
{
    const QStringList names = LanguageUtils::getChooseLanguageList();
    const QPointer<LanguageSelectList> guard(this);
    for (int position = 0; position < names.size(); ++position) {
        QLabel *label = SignViews::plainLabel(names.at(position), TextStyle());
        label->setAlignment(SignViews::startAlignment(this) | Qt::AlignVCenter);
        label->setContentsMargins(kTextInset, 0, kTextInset, 0);
        HoverColorWidgetArgs args;
        args.child = label;
        args.height = kRowHeight;
        // The position is the only link between a row and its language, so the rows must keep the
        // order of the names.
        args.onTap = [guard, position] {
            if (guard) {
                guard->choose(position);
            }
        };
        auto *row = new HoverColorWidget(std::move(args), this);
        row->setCursor(Qt::PointingHandCursor);
        layout()->addWidget(row);
        m_rows.append(row);
    }
}

void LanguageSelectList::choose(int position)
{
    // The language change may lead to this list being destroyed before the call returns, so
    // members are touched afterwards only if the guard still holds.
    const QPointer<LanguageSelectList> guard(this);
    // Signed out: no main window's chart is left to follow (its manager was
    // cleared with the session), so none is told.
    MessagesController::changeLanguageToUse(m_configs, m_store, position);
    if (guard && m_onSelected) {
        // A local copy, because the callback may delete this list and with it m_onSelected while
        // it is still running.
        const std::function<void()> onSelected = m_onSelected;
        onSelected();
    }
}

void LanguageSelectList::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    const TextStyle style = SignViews::primaryRole(theme.textTheme.titleMedium);
    for (HoverColorWidget *row : std::as_const(m_rows)) {
        // Transparent, so the rounded box drawn by paintEvent shows through a row that is not
        // hovered.
        row->setNormalColor(Qt::transparent);
        row->setHoverColor(theme.hoverColor);
        if (auto *label = qobject_cast<QLabel *>(row->child())) {
            SignViews::applyStyle(label, style);
        }
    }
    update();
}

void LanguageSelectList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(box, CurrentTheme::data().cardColor);
}
