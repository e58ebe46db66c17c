#include "app/app_entry.h"
#include "app/zendra_application.h"

int main(int argc, char *argv[])
{
    ZendraApplication app(argc, argv);
    AppEntry::start();
    const int exitCode = app.exec();
    AppEntry::shutDown();
    return exitCode;
}
