#include "app/first_route_page.h"

#include <QWidget>

namespace {

struct Registration
{
    FirstRoutePage::Factory factory;
};

Registration &registration()
{
    static Registration held;
    return held;
}

} // namespace

void FirstRoutePage::registerPage(Factory factory)
{
    registration() = {std::move(factory)};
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

void FirstRoutePage::resetForTest()
{
    registration() = {};
}
