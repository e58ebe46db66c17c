#include "app/global/app_configs.h"
#include "common/languages/language_utils.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    WhiteLabelConfigs &whiteLabel = AppConfigs::instance().whiteLabelConfigs;
    whiteLabel.initCfg();
    AppConfigs::instance().applyLogoRatios();
    LanguageUtils::setWhiteLabelLanguageSource(
        [] { return AppConfigs::instance().whiteLabelConfigs.getLanguage().first; });

    QWidget window;
    window.setWindowTitle(whiteLabel.getStringCfgBy(QStringLiteral("wl_app_name")));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
