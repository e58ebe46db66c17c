/*
 * Falls back to a blank, parentless widget, so callers get a non-null page.
 */
#include "app/first_route_page.h"

#include <QWidget>

QWidget *FirstRoutePage::make(const Factory &factory, const SignInPageArgs &args)
{
    if (factory) {
        if (QWidget *page = factory(args)) {
            return page;
        }
    }
    return new QWidget;
}
