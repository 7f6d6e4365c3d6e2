#pragma once

#include <QString>
#include <QStringView>

namespace ondrel {

// The program's scripts for pages, kept as .js files in the program's resources
// (":/ondrel/host/scripts/<name>.js"). Read once; an unknown name is an empty script.
QString EngineScript(QStringView name);

}  // namespace ondrel
