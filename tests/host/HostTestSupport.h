#pragma once

// The host tests' waits and page scripts are the shared ones.
#include "support/PageScripts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
