#include "ui_kit/widgets/view_state.h"

#include "core/utils/log_utils.h"
#include "res/current_theme.h"

#include <QObject>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

void ViewState::initState() const
{
    Log::d(typeName() + QStringLiteral("--initState"));
}

void ViewState::build()
{
    m_themeData = CurrentTheme::data();
}

void ViewState::dispose() const
{
    Log::d(typeName() + QStringLiteral("--dispose"));
}

QString ViewState::typeName() const
{
    // During the view's constructor and destructor this is the class being
    // made or ended, as a virtual call there would see.
    const char *mangled = typeid(*m_view).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}
