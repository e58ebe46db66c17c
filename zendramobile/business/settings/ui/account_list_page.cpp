/*
 * Shows the accounts in a searchable list and switches to the one the user picks. The view model
 * loads the rows and calls back into rebuild(), which replaces the whole list widget. While a
 * switch runs, the page holds the shared loading overlay; the spinner covers only the loading of
 * the list.
 */
#include "business/settings/ui/account_list_page.h"

#include "business/settings/account_list_view_model.h"
#include "core/storage/session.h"
#include "core/utils/format_utils.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QLineEdit>

AccountListPage::AccountListPage(const MarketWatchPort &marketWatch, BusinessManager *business,
                                 EventBus &events, Session &session, LoadingOverlay &overlay,
                                 std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_overlay(overlay)
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("accountListPage"));
    setFixedSize(kWidth, kHeight);
    m_model = new AccountListViewModel(
        marketWatch, business, events, session, [this] { rebuild(); }, this);
    connect(m_model, &AccountListViewModel::switchingChanged, this, [this](bool on) {
        if (!on) {
            m_switching.release();
        } else if (!m_switching.isHeld()) {
            // Taken only when not already held, so a repeated "on" keeps the one hold.
            m_switching = m_overlay.hold();
        }
    });
    connect(m_model, &AccountListViewModel::toast, this,
            [](const QString &text) { UIUtils::showToast(text); });
    m_spinner = new LoadingIndicator(this);
    m_model->prepareDatasourceForDesktop();
    rebuild();
}

AccountListPage::~AccountListPage()
{
    // A page closed in the middle of a switch must not leave the overlay up.
    m_switching.release();
    m_model->clear();
}

bool AccountListPage::spinnerShown() const
{
    return !m_spinner->isHidden();
}

void AccountListPage::rebuild()
{
    // A few rows, rebuilt only when the account information arrives.
    const QString typed = m_list ? m_list->searchField()->text() : QString();
    // The search field goes with the old list, so its text was read first and is put back below.
    delete m_list;
    ListSearchWidgetArgs args;
    args.items = m_model->logins();
    // The account on show is marked.
    args.selectedItem = m_session.userInfo().account;
    args.width = kWidth;
    args.height = kHeight;
    args.inputFormatters = {FilteringTextInputFormatter::allow(FormatUtils::username())};
    const QPointer<AccountListPage> self(this);
    args.onSelected = [self](int index) {
        // The rows are read at the moment of the click, so the index is checked against their
        // current count.
        if (!self || index < 0 || index >= self->m_model->rows().size()) {
            return;
        }
        self->m_model->subscribeAccount(self->m_model->rows().at(index), self->m_close);
    };
    m_list = new ListSearchWidget(std::move(args), this);
    m_list->show();
    if (!typed.isEmpty()) {
        m_list->searchField()->setText(typed);
    }
    m_spinner->move((kWidth - LoadingIndicator::kBoxSize) / 2, (kHeight - LoadingIndicator::kBoxSize) / 2);
    m_spinner->setVisible(!m_model->loaded());
    // The new list was created after the spinner and would otherwise be drawn over it.
    m_spinner->raise();
}
