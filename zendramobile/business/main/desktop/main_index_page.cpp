/*
 * Builds an empty widget that its parent, if given, owns.
 */
#include "business/main/desktop/main_index_page.h"

MainIndexPage::MainIndexPage(QWidget *parent)
    : QWidget(parent)
{
}

MainIndexPage::~MainIndexPage() = default;
