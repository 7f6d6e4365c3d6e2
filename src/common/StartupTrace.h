#pragma once

#include <QLoggingCategory>

// Time marks of the start and of opening pages, for finding where the time goes. Off by
// default; QT_LOGGING_RULES="ondrel.trace.debug=true" with QT_MESSAGE_PATTERN="%{time process} %{message}"
// prints each mark with the seconds since the process began.
Q_DECLARE_LOGGING_CATEGORY(lcTrace)
