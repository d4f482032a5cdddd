/*
 * Finds the top-level widget named "main", the name MainWindow gives itself. It shows that widget
 * and brings it to the front, writing one start-up log line whether or not it was found.
 */
#include "desktop/SetupHook.h"

#include <QApplication>
#include <QWidget>

#include "app/LogFile.h"
#include "app/UserFolders.h"
#include "engine/messages/MessageCatalogue.h"

namespace sw::desktop {

void runSetupHook() {
    QWidget* main = nullptr;
    // If several widgets carry that name, the last one listed is used.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("main"))
            main = widget;
    const auto folders = app::UserFolders::fromSystem();
    if (!main) {
        app::LogFile::appendStartupLine(folders,
                                        messages::logText(messages::Message("desktop.mainWindowMissing")));
        return;
    }
    main->show();
    main->raise();
    main->activateWindow();
    app::LogFile::appendStartupLine(folders, messages::logText(messages::Message("desktop.mainWindowShown")));
}

}  // namespace sw::desktop
