#include "QuizTool.h"

#include "BridgeMethods.h"

const char* const PROPERTY_ITEMS_EVENT_DATA = "ItemsEventData";
const char* const PROPERTY_IS_HISTORY_SYNC = "isHistorySync";

namespace {
// Settings group, items property, business event, answer function, closable at start, replays
// told apart, info-level log.
const PortalTool::Flavour kFlavour{"Exercise", "ItemsEventData", "temporary_question_event", 0, true, true, true};
}  // namespace

QuizTool::QuizTool(QObject* parent) : PortalTool(kFlavour, parent) {}
