#include "app/first_route_page.h"

#include <QWidget>

namespace {

struct Registration
{
    FirstRoutePage::Factory factory;
    FirstRoutePage::RefreshSignIn refresh;
};

Registration &registration()
{
    static Registration held;
    return held;
}

} // namespace

void FirstRoutePage::registerPage(Factory factory, RefreshSignIn refresh)
{
    registration() = {std::move(factory), std::move(refresh)};
}

bool FirstRoutePage::isRegistered()
{
    return bool(registration().factory);
}

QWidget *FirstRoutePage::make(const SignInPageArgs &args)
{
    if (registration().factory) {
        if (QWidget *page = registration().factory(args)) {
            return page;
        }
    }
    // The navigator needs a bottom page even before the sign-in registered one.
    return new QWidget;
}

void FirstRoutePage::refreshSignIn(const QString &tag)
{
    if (registration().refresh) {
        registration().refresh(tag);
    }
}

void FirstRoutePage::resetForTest()
{
    registration() = {};
}
