#include "desktop/SetupHook.h"

#include <QApplication>
#include <QWidget>

#include "app/LogFile.h"
#include "app/UserFolders.h"

namespace sw::desktop {

void runSetupHook() {
    QWidget* main = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("main"))
            main = widget;
    const auto folders = app::UserFolders::fromSystem();
    if (!main) {
        app::LogFile::appendStartupLine(folders, "警告：未找到 main 窗口");
        return;
    }
    main->show();
    main->raise();
    main->activateWindow();
    app::LogFile::appendStartupLine(folders, "主窗口已创建并置前");
}

}  // namespace sw::desktop
