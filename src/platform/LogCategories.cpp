#include "platform/LogCategories.h"

// Warnings and above by default: a lab machine's console stays quiet until a service engineer asks.
Q_LOGGING_CATEGORY(lcLink, "k7100.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "k7100.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRun, "k7100.run", QtWarningMsg)
