/*
 * Defines the trace category; only warnings and above print by default.
 */
#include "StartupTrace.h"

Q_LOGGING_CATEGORY(lcTrace, "ondrel.trace", QtWarningMsg)
